#include "lending/GroupDeskWidgets.h"

#include "lending/DeskDialogs.h"
#include "lending/UMultiRueck.h"
#include "lending/USoAnz.h"

#include <QDialog>
#include <QScreen>
#include <QTreeWidget>

void FillGroupRows(QTreeWidget *lv, const QList<GroupRow> &rows, int selected, bool checks,
                   bool scroll) {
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
        for (int c = 0; c < 4; ++c)
            if (it->text(c) != texts[c])
                it->setText(c, texts[c]);
        const Qt::CheckState cs = r.checked ? Qt::Checked : Qt::Unchecked;
        if (checks && it->checkState(0) != cs)
            it->setCheckState(0, cs);
    }
    QTreeWidgetItem *want = selected >= 0 ? lv->topLevelItem(selected) : nullptr;
    const QList<QTreeWidgetItem *> now = lv->selectedItems();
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
    const QString name = QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)).name();
    panel->setStyleSheet(QStringLiteral("QFrame#") + panel->objectName() +
                         QStringLiteral(" { background: ") + name + QStringLiteral("; }"));
}

void FitToScreenHeight(QDialog *d) {
    if (QScreen *sc = d->screen()) {
        const QRect a = sc->availableGeometry();
        const int frame = d->frameGeometry().height() - d->geometry().height();
        d->resize(d->width(), std::max(d->minimumSizeHint().height(), a.height() - frame));
        d->move(a.left() + std::max(0, (a.width() - d->frameGeometry().width()) / 2), a.top());
    }
}

int GroupDeskDialogs::showMultiRueck(MultiRueckLogic &logic) {
    TFMultiRueck d(logic, m_parent);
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
