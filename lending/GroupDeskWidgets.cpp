/*
 * Puts the group desks' computed state onto Qt widgets and sizes and opens their windows.
 * FillGroupRows brings a QTreeWidget in line with a list of GroupRow values, writing only the
 * texts, check marks and selection that differ from what is shown. SetPanelColor turns a stored
 * $00BBGGRR value into a style sheet background. FitToScreenHeight stretches a dialog to the
 * screen's available height, centred across. When the dialog is not framed yet, it estimates the
 * frame and attaches a RefitWhenFramed filter that repeats the fit after the dialog is shown.
 * GroupDeskDialogs opens the multiple-return and special-entry dialogs with the desk's services
 * and parent window.
 */
#include "lending/GroupDeskWidgets.h"

#include "lending/DeskDialogs.h"
#include "lending/UMultiRueck.h"
#include "lending/USoAnz.h"

#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

void FillGroupRows(QTreeWidget *lv, const QList<GroupRow> &rows, int selected, bool checks,
                   bool scroll) {
    // Items are rebuilt only when the row count changed; clear() drops the selection, which the
    // selection step below restores.
    if (lv->topLevelItemCount() != rows.size()) {
        lv->clear();
        QList<QTreeWidgetItem *> items;
        items.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            auto *it = new QTreeWidgetItem;
            it->setTextAlignment(0, Qt::AlignCenter);
            if (checks) {
                it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                it->setCheckState(0, Qt::Unchecked);
            }
            items.append(it);
        }
        lv->addTopLevelItems(items);
    }
    for (int i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem *it = lv->topLevelItem(i);
        const GroupRow &r = rows[i];
        const QString texts[4] = {r.nr, r.name, r.exemplare, r.sonder};
        // Each cell and each check mark is written only when it differs from what the item already
        // shows.
        for (int c = 0; c < 4; ++c)
            if (it->text(c) != texts[c])
                it->setText(c, texts[c]);
        const Qt::CheckState cs = r.checked ? Qt::Checked : Qt::Unchecked;
        if (checks && it->checkState(0) != cs)
            it->setCheckState(0, cs);
    }
    // topLevelItem gives null for an index out of range, so -1 or a stale index leaves no row
    // selected.
    QTreeWidgetItem *want = selected >= 0 ? lv->topLevelItem(selected) : nullptr;
    const QList<QTreeWidgetItem *> now = lv->selectedItems();
    // The selection is touched only when it is not exactly the wanted item; NoUpdate makes the
    // item current without changing the selection again.
    if (now.size() != (want ? 1 : 0) || (want && now.first() != want)) {
        lv->clearSelection();
        if (want) {
            want->setSelected(true);
            lv->setCurrentItem(want, 0, QItemSelectionModel::NoUpdate);
        }
    }
    if (want && scroll)
        lv->scrollToItem(want);
}

void SetPanelColor(QWidget *panel, quint32 c) {
    // The low byte is red: 0x00336699 gives red 0x99, green 0x66, blue 0x33, the name "#996633".
    const QString name = QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)).name();
    // The selector names the panel's object name, so only that frame gets the background and its
    // child widgets keep theirs.
    panel->setStyleSheet(QStringLiteral("QFrame#") + panel->objectName() +
                         QStringLiteral(" { background: ") + name + QStringLiteral("; }"));
}

namespace {
void fitToScreenHeight(QDialog *d, int frame) {
    if (QScreen *sc = d->screen()) {
        const QRect a = sc->availableGeometry();
        // The height is never below the minimum size hint, and the frame height is taken off so
        // the title bar fits on the screen too.
        d->resize(d->width(), std::max(d->minimumSizeHint().height(), a.height() - frame));
        d->move(a.left() + std::max(0, (a.width() - d->frameGeometry().width()) / 2), a.top());
    }
}

// Fits the desk again once the window manager has framed it: only then is the
// height of its title bar and frame known, and the bottom row (the status bar)
// stays on the screen.
class RefitWhenFramed : public QObject {
public:
    // Parented to the dialog, the filter is deleted with it.
    explicit RefitWhenFramed(QDialog *d) : QObject(d), m_dialog(d) { d->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Show)
            for (int ms : {0, 100, 300})
                QTimer::singleShot(ms, this, [this] { refit(); });
        return false;
    }

private:
    void refit() {
        const int frame = m_dialog->frameGeometry().height() - m_dialog->geometry().height();
        if (m_dialog->isVisible() && frame > 0 && frame != m_frame) {
            m_frame = frame;
            fitToScreenHeight(m_dialog, frame);
        }
    }
    QDialog *m_dialog;
    int m_frame = 0;
};
} // namespace

void FitToScreenHeight(QDialog *d) {
    int frame = d->frameGeometry().height() - d->geometry().height();
    if (frame <= 0 && !d->isVisible()) {
        // Not framed yet: a title bar's height stands in until it is.
        frame = d->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, d) + 8;
        // The property makes sure each dialog gets at most one RefitWhenFramed filter.
        if (!d->property("refitWhenFramed").toBool()) {
            d->setProperty("refitWhenFramed", true);
            new RefitWhenFramed(d);
        }
    }
    fitToScreenHeight(d, frame);
}

int GroupDeskDialogs::showMultiRueck(MultiRueckLogic &logic) {
    TFMultiRueck d(logic, m_parent);
    // A query set on the desk replaces the dialog's own comment query.
    if (multiRueckInput)
        d.inputQuery = multiRueckInput;
    return d.run();
}

void GroupDeskDialogs::showSoEintr(quint16 id) {
    ShowSoEintrDialog(m_s, id, m_parent, {});
}

void GroupDeskDialogs::showSoAnz(const SoAnzFilter &filter) {
    TFSoAnz d(m_s, m_parent, &m_help);
    d.filter = filter;
    d.run();
}
