/*
 * Shows special entries from Sonderliste in a QTreeWidget, with each row carrying its entry id in
 * column 0's UserRole so that every action maps back to an entry by id rather than by row
 * position. FillList and Sort both rebuild every row through setRows. Sort reorders the ids
 * already shown with SoAnzSort and keeps the selection. A header click stores the column in the
 * shared sortColumn before sorting. A double click runs showDetails and emits refillWanted unless
 * it was cancelled. The Delete key is caught by the event filter and handed to
 * AskDeleteSondereintrag.
 */
#include "lending/SoListView.h"

#include "lending/DeskDialogs.h"
#include "lending/DeskHost.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

// Parenting to the tree widget ties this object's lifetime to it. showDetails gets a default here
// that callers may replace, and the lambda reads showExemplar when it runs, not at construction.
SoListView::SoListView(QTreeWidget *list, DeskServices &s, int &sortColumn)
    : QObject(list), list(list), s(s), sortColumn(sortColumn) {
    setupColumns(list);
    list->installEventFilter(this);
    connect(list->header(), &QHeaderView::sectionClicked, this, &SoListView::LviewColumnClick);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { LviewDblClick(); });
    showDetails = [this](quint16 id) {
        return ShowSoEintrDialog(this->s, id, this->list->window(), showExemplar);
    };
}

void SoListView::setupColumns(QTreeWidget *list) {
    list->setColumnCount(7);
    list->setHeaderLabels({QStringLiteral("Typ"), QStringLiteral("Nr."), QStringLiteral("Datum"),
                           QStringLiteral("Exemplar"), QStringLiteral("FT-Nr."),
                           QStringLiteral("Person"), QStringLiteral("Kl.")});
    // Only the first six columns get a width; the seventh keeps the widget's default.
    const int widths[] = {37, 45, 80, 100, 60, 210};
    for (int i = 0; i < 6; ++i)
        list->setColumnWidth(i, widths[i]);
    list->setRootIsDecorated(false);
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(true);
    list->headerItem()->setTextAlignment(3, Qt::AlignCenter);
    list->headerItem()->setTextAlignment(4, Qt::AlignRight);
    list->headerItem()->setTextAlignment(6, Qt::AlignRight);
}

void SoListView::setRows(const QList<quint16> &ids, std::optional<quint16> select) {
    // Signals stay blocked while the rows are rebuilt, so clearing the list and reselecting a row
    // fire no selection handlers.
    QSignalBlocker block(list);
    list->clear();
    for (quint16 id : ids) {
        const TSoEintrag *e = s.g.Sonderliste.FindById(id);
        // Ids that are no longer in Sonderliste are skipped, so the list can end up with fewer
        // rows than ids.
        if (!e)
            continue;
        const SoAnzRow r = SoAnzRowFor(s.g, *e);
        auto *item = new QTreeWidgetItem(
            list, QStringList{r.typ, r.nr, r.datum, r.exemplar, r.ftnr, r.person, r.klasse});
        item->setData(0, Qt::UserRole, r.id);
        item->setTextAlignment(3, Qt::AlignCenter);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
        if (select && *select == id)
            item->setSelected(true);
    }
}

QList<quint16> SoListView::rowIds() const {
    QList<quint16> ids;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        ids.append(quint16(list->topLevelItem(i)->data(0, Qt::UserRole).toUInt()));
    return ids;
}

std::optional<quint16> SoListView::selectedId() const {
    const auto sel = list->selectedItems();
    if (sel.isEmpty())
        return std::nullopt;
    return quint16(sel.first()->data(0, Qt::UserRole).toUInt());
}

void SoListView::FillList(const SoAnzFilter &filter) {
    setRows(SoAnzFillList(s.g, filter), std::nullopt);
}

void SoListView::Sort(int column) {
    // Sorts the ids currently shown rather than a fresh filter result, so the filter in effect is
    // kept.
    QList<quint16> ids = rowIds();
    SoAnzSort(s.g, ids, column);
    // selectedId() is evaluated before setRows clears the list, so the previously selected entry
    // is selected again if it is still present.
    setRows(ids, selectedId());
    if (!list->selectedItems().isEmpty())
        list->scrollToItem(list->selectedItems().first());
}

void SoListView::LviewColumnClick(int column) {
    sortColumn = column;
    Sort(column);
}

void SoListView::LviewDblClick() {
    const auto id = selectedId();
    if (!id || !showDetails)
        return;
    if (showDetails(*id) != DeskResult::Cancel)
        emit refillWanted();
}

void SoListView::RemoveRowById(quint16 id) {
    // Walks backwards so that taking an item out does not shift the indices still to be visited;
    // every row with the id is removed.
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i)
        if (list->topLevelItem(i)->data(0, Qt::UserRole).toUInt() == id)
            delete list->takeTopLevelItem(i);
    list->clearSelection();
}

int SoListView::LviewKeyDown() {
    const auto id = selectedId();
    if (!id)
        return DeskResult::Cancel;
    quint16 partner = 0;
    const int r = AskDeleteSondereintrag(s, *id, &partner);
    // Entry means the entry was deleted together with its partner, or had none, so partner is 0;
    // Discard means only this entry was deleted and its partner stays listed.
    if (r == DeskResult::Entry) {
        RemoveRowById(*id);
        if (partner)
            RemoveRowById(partner);
    } else if (r == DeskResult::Discard) {
        RemoveRowById(*id);
    }
    return r;
}

bool SoListView::eventFilter(QObject *obj, QEvent *ev) {
    if (obj == list && ev->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(ev)->key() == Qt::Key_Delete) {
        // The page is hidden only after a delete that was not cancelled and left Sonderliste
        // empty. The key press is consumed either way, so the widget never handles Delete itself.
        if (LviewKeyDown() != DeskResult::Cancel && hidePageWhenEmpty && s.g.Sonderliste.IsEmpty())
            s.host.setSonderPageVisible(false);
        return true;
    }
    return false;
}
