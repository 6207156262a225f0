/*
 * Implements the report-style lists: a flat table model, a delegate that paints each cell, and a
 * tree view set up to act as a plain list. ReportListView owns one model and one delegate. The
 * delegate calls DrawListItem, which reads the model's columns to choose font and alignment and
 * uses RowColorsFor and CellTextColor for the colours. The model's mutators emit the matching Qt
 * model signals, so views and selections stay in step. The view reports every selection change,
 * including the one caused by a model reset, as rowSelectionChanged.
 */
#include "app/MainListViews.h"

#include <QHeaderView>
#include <QPainter>

// Selection overrides the list colours; a selected row in an unfocused list gets the lighter blue
// with black text.
RowColors RowColorsFor(bool selected, bool listFocused, const QColor &listColor,
                       const QColor &listFont) {
    if (selected && listFocused)
        return {ListColors::SelectedFocused(), QColor(Qt::white)};
    if (selected)
        return {ListColors::SelectedUnfocused(), QColor(Qt::black)};
    return {listColor, listFont};
}

QColor CellTextColor(const RowColors &row, bool selected, bool listFocused,
                     const QString &columnCaption, const QString &text, int leaverGrade) {
    // Example: with leaverGrade 14, a "Klasse" cell reading "14" turns blue unless its row is
    // selected in the focused list; "14a" does not, because the text must equal the number
    // exactly.
    if (columnCaption == QStringLiteral("Klasse") && text == QString::number(leaverGrade) &&
        !(selected && listFocused))
        return ListColors::Leaver();
    return row.font;
}

// --- model ---

void ReportListModel::setColumns(const QList<ListColumn> &cols) {
    // Replacing the columns also empties the rows, so rows must be set again afterwards.
    beginResetModel();
    m_columns = cols;
    m_rows.clear();
    endResetModel();
}

void ReportListModel::setColumnCaption(int col, const QString &caption) {
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].caption = caption;
    emit headerDataChanged(Qt::Horizontal, col, col);
}

int ReportListModel::rowCount(const QModelIndex &parent) const {
    // The table is flat: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_rows[size_t(index.row())].texts.value(index.column());
    // Alignment comes from the column, always with vertical centring added.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.value(index.column()).alignment | Qt::AlignVCenter);
    return {};
}

QVariant ReportListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[section].alignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells can be selected but never edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ReportListModel::setRows(std::vector<ListRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ReportListModel::setText(int row, int col, const QString &text) {
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    QStringList &t = m_rows[size_t(row)].texts;
    // A short row is padded with empty texts until the column exists.
    while (t.size() <= col)
        t.append(QString());
    t[col] = text;
    emit dataChanged(index(row, col), index(row, col));
}

void ReportListModel::removeRowAt(int row) {
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void ReportListModel::applyOrder(const std::vector<int> &order) {
    // An order of the wrong length is ignored; it must be a permutation of 0..n-1.
    if (order.size() != m_rows.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPos(order.size());
    std::vector<ListRow> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // newPos maps old row to new row. Example: order {2,0,1} gives newPos {1,2,0}, so old row
        // 0 moves to row 1.
        newPos[size_t(order[i])] = int(i);
        sorted.push_back(std::move(m_rows[size_t(order[i])]));
    }
    m_rows = std::move(sorted);
    // Persistent indexes, which include the view's selection and current index, are moved to their
    // rows' new positions before layoutChanged.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &i : from)
        to.append(index(newPos[size_t(i.row())], i.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- row painter ---

void DrawListCell(QPainter *p, const QRect &r, const QString &text, Qt::Alignment alignment) {
    const QString shown = p->fontMetrics().elidedText(text, Qt::ElideRight, r.width());
    p->drawText(r, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

void DrawListItem(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index,
                  int leaverGrade) {
    const auto *model = qobject_cast<const ReportListModel *>(index.model());
    const QWidget *view = option.widget;
    const bool selected = option.state & QStyle::State_Selected;
    // Focus belongs to the whole view, not the cell, so every row of an unfocused list uses the
    // unfocused selection colour.
    const bool focused = view && view->hasFocus();
    const QPalette &pal = view ? view->palette() : option.palette;
    const RowColors rc =
        RowColorsFor(selected, focused, pal.color(QPalette::Base), pal.color(QPalette::Text));
    // save/restore keeps this cell's font and pen from reaching the next cell.
    p->save();
    p->fillRect(option.rect, rc.brush);
    // Without a ReportListModel, only the background is filled.
    if (model) {
        const auto &cols = model->columns();
        const int c = index.column();
        QFont f = option.font;
        // Only column 0, and only when the first column's caption is "Sign.", uses Courier New.
        f.setFamily(c == 0 && !cols.isEmpty() && cols[0].caption == QStringLiteral("Sign.")
                        ? QStringLiteral("Courier New")
                        : QStringLiteral("Arial"));
        p->setFont(f);
        const QString text = index.data(Qt::DisplayRole).toString();
        // Column 0 never takes the leaver colour.
        p->setPen(c == 0 ? rc.font
                         : CellTextColor(rc, selected, focused, cols.value(c).caption, text,
                                         leaverGrade));
        // The text keeps 4 pixels from the cell's left edge and 2 from its right.
        const QRect r(option.rect.left() + 4, option.rect.top(), option.rect.width() - 6,
                      option.rect.height());
        DrawListCell(p, r, text, cols.value(c).alignment);
    }
    p->restore();
}

void ListItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    // Without a leaverGrade callback, the grade defaults to 14.
    DrawListItem(p, option, index, leaverGrade ? leaverGrade() : 14);
}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Row height is the font's line height plus 3 pixels, whatever height the base hint gives.
    s.setHeight(QFontMetrics(option.font).height() + 3);
    return s;
}

// --- view ---

ReportListView::ReportListView(QWidget *parent)
    : QTreeView(parent), m_model(new ReportListModel(this)),
      m_delegate(new ListItemDelegate(this)) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    // No expansion or decorations, so the tree view behaves as a flat list.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Header clicks only emit columnClicked; the view itself never sorts.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setHighlightSections(false);
    QPalette pal = palette();
    // Base is the unselected row colour that DrawListItem passes to RowColorsFor.
    pal.setColor(QPalette::Base, ListColors::ListBackground());
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    setFontHeight(12);
    connect(header(), &QHeaderView::sectionClicked, this, &ReportListView::columnClicked);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { emit rowDoubleClicked(i.row()); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit rowSelectionChanged(); });
    // A model reset clears the selection without emitting selectionChanged, so the reset is
    // reported here as well.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { emit rowSelectionChanged(); });
}

void ReportListView::setColumns(const QList<ListColumn> &cols) {
    m_model->setColumns(cols);
    // Widths are applied after the model has the columns, so every section exists.
    for (int i = 0; i < cols.size(); ++i)
        setColumnWidth(i, cols[i].width);
}

void ReportListView::setMultiSelect(bool on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                        : QAbstractItemView::SingleSelection);
}

bool ReportListView::multiSelect() const {
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void ReportListView::setFontHeight(int px) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(px);
    setFont(f);
}

int ReportListView::fontHeight() const {
    // Gives -1 if the font was last set by point size instead of by setFontHeight.
    return font().pixelSize();
}

QList<int> ReportListView::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows.append(i.row());
    // Sorted ascending, so selectedRow returns the lowest selected row, not the current row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ReportListView::selectedRow() const {
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

int ReportListView::selectedCount() const {
    return int(selectionModel()->selectedRows().size());
}

void ReportListView::selectRow(int row, bool focus) {
    // Rows out of range are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex i = m_model->index(row, 0);
    // In multi-select mode the row is added to the selection; otherwise it replaces the selection.
    const auto flags =
        QItemSelectionModel::Rows |
        (multiSelect() ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    // With focus, the row also becomes the current index, which moves the keyboard position.
    if (focus)
        selectionModel()->setCurrentIndex(i, flags);
    else
        selectionModel()->select(i, flags);
}

void ReportListView::deselectAll() {
    selectionModel()->clearSelection();
}

void ReportListView::makeVisible(int row) {
    if (row >= 0 && row < m_model->rowCount())
        scrollTo(m_model->index(row, 0), QAbstractItemView::EnsureVisible);
}

void ReportListView::focusInEvent(QFocusEvent *e) {
    QTreeView::focusInEvent(e);
    // Repaints the whole viewport because the selection colour of every row depends on whether the
    // view has focus.
    viewport()->update();
}

void ReportListView::focusOutEvent(QFocusEvent *e) {
    QTreeView::focusOutEvent(e);
    viewport()->update();
}
