#pragma once
// What the two group desk windows (TFKurs, TFKAusl) share in showing their
// logic: the person rows, the panel colours, the window height and the
// dialogs they open for their logic.

#include "lending/KursLogic.h"

#include <functional>
#include <optional>

class Help;
class QDialog;
class QTreeWidget;
class QWidget;

// Shows the rows (texts, check marks when `checks`) and the selected row;
// `scroll` brings the selected row into view.
void FillGroupRows(QTreeWidget *lv, const QList<GroupRow> &rows, int selected, bool checks,
                   bool scroll);
// A panel's background in a stored colour ($00BBGGRR).
void SetPanelColor(QWidget *panel, quint32 color);
// The desk takes the screen's full height: the person list shows as many rows as it can.
void FitToScreenHeight(QDialog *d);

// The multiple-return dialog and the special-entry dialogs over a desk window.
class GroupDeskDialogs : public KursDialogs {
public:
    GroupDeskDialogs(DeskServices &s, Help &help, QWidget *parent)
        : m_s(s), m_help(help), m_parent(parent) {}
    int showMultiRueck(MultiRueckLogic &logic) override;
    void showSoEintr(quint16 id) override;
    void showSoAnz(const SoAnzFilter &filter) override;

    // The comment query of TFMultiRueck (tests answer it).
    std::function<std::optional<QString>(const QString &, const QString &, const QString &)>
        multiRueckInput;

private:
    DeskServices &m_s;
    Help &m_help;
    QWidget *m_parent;
};
