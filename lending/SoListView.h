#pragma once
// The special-entry list shared by FSoAnz (Lview) and page TS6 (LVso): rows by
// entry id, sorting, double click (details) and the Delete key.

#include "lending/SpecialEntries.h"

#include <QObject>

#include <functional>

class QTreeWidget;

class SoListView : public QObject {
    Q_OBJECT
public:
    // `sortColumn` is the remembered column (shared by the dialog and the page).
    SoListView(QTreeWidget *list, DeskServices &s, int &sortColumn);

    static void setupColumns(QTreeWidget *list);
    void FillList(const SoAnzFilter &filter);
    void Sort(int column);
    void LviewColumnClick(int column);
    void LviewDblClick();
    // Delete with a selected row; returns the result of the question.
    int LviewKeyDown();
    void RemoveRowById(quint16 id);
    QList<quint16> rowIds() const;
    std::optional<quint16> selectedId() const;

    // Opens the detail dialog of an entry and returns its modal result
    // (default: TFSoEintr over the list).
    std::function<int(quint16)> showDetails;
    // The read-only copy-comment dialog the detail dialog opens (the main window's).
    std::function<void(TExemplar *)> showExemplar;
    // Page TS6: the page goes away when its last entry was deleted.
    bool hidePageWhenEmpty = false;

signals:
    void refillWanted();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void setRows(const QList<quint16> &ids, std::optional<quint16> select);
    QTreeWidget *list;
    DeskServices &s;
    int &sortColumn;
};
