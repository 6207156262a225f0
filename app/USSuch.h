#pragma once
// The person search: the two list routines that any report-style person list
// shares (the main window's desk uses the second), and TFSSuch, which finds a
// person by number or by the beginning of the surname.

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class ReportListView;
class TGlobals;

namespace Ui {
class TFSSuch;
}

// Replaces the list's rows by the persons whose surname begins with
// `namePrefix` (all for an empty prefix), sorted by name.
void FillSchuelerListView(const TGlobals &g, const QString &namePrefix, ReportListView *list);
// Selects the first row whose caption read as a number equals `typed` (none
// for an empty or unknown number) and shows it; true when a row is selected.
bool SelectSchuelerByNummer(const QString &typed, ReportListView *list);
// The dialogs' form: empties `nameEdit` first, and shows `notFound` iff a
// number was typed and no row is selected.
bool SelectSchuelerByNummer(QLineEdit *nummerEdit, QLineEdit *nameEdit, ReportListView *list,
                            QLabel *notFound);

class TFSSuch : public QDialog {
    Q_OBJECT
public:
    explicit TFSSuch(TGlobals &g, QWidget *parent = nullptr);
    ~TFSSuch() override;

    Ui::TFSSuch *ui() const { return m_ui.get(); }
    // Shows the dialog modally; the chosen person's number on Ok.
    std::optional<int> Choose();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void FormActivate();
    void Edit1Change();
    void Edit2Change();
    void updateButton();
    // Moves the focus to `to`, which gets `ch` with the caret after it.
    void handOver(QLineEdit *to, const QString &ch);

    std::unique_ptr<Ui::TFSSuch> m_ui;
    TGlobals &g;
    bool m_busy = false;
};
