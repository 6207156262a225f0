#pragma once
// The report-style list views of the main window: a table model over
// ListRow, a tree view in report style and the shared row painter
// (DrawListItem as a delegate).

#include "app/MainLists.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

// Colours of the row painter, as $00BBGGRR values turned into RGB.
namespace ListColors {
inline QColor ListBackground() {
    return QColor(0xEF, 0xF0, 0xF1);
} // $F1F0EF
inline QColor SelectedFocused() {
    return QColor(0x00, 0x78, 0xD7);
} // $D77800
inline QColor SelectedUnfocused() {
    return QColor(0x98, 0xDC, 0xFF);
} // $FFDC98
inline QColor Leaver() {
    return QColor(0x00, 0x00, 0xFF);
} // $FF0000 (blue)
inline QColor Navy() {
    return QColor(0x00, 0x00, 0x80);
} // $800000
} // namespace ListColors

struct RowColors {
    QColor brush, font;
};
// Brush and font colour of a row.
RowColors RowColorsFor(bool selected, bool listFocused, const QColor &listColor,
                       const QColor &listFont);
// Colour of one cell's text: blue for the leavers' grade in a "Klasse"
// column, unless the row is a selected row of the focused list.
QColor CellTextColor(const RowColors &row, bool selected, bool listFocused,
                     const QString &columnCaption, const QString &text, int leaverGrade);

// The shared owner drawing of report-style rows. A view paints a row cell by
// cell: the row's colours, then the cell's text 4 pixels in and 6 short of
// the column's width; the first column in "Courier New" when its caption is
// "Sign.", everything else in "Arial"; the leavers' class (leaverGrade) blue.
void DrawListItem(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index,
                  int leaverGrade);
// One cell's text: single line, vertically centred, cut with an ellipsis at the end.
void DrawListCell(QPainter *p, const QRect &r, const QString &text, Qt::Alignment alignment);

class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportListModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setColumns(const QList<ListColumn> &cols);
    const QList<ListColumn> &columns() const { return m_columns; }
    void setColumnCaption(int col, const QString &caption);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setRows(std::vector<ListRow> rows);
    void clear() { setRows({}); }
    const std::vector<ListRow> &rows() const { return m_rows; }
    const ListRow &row(int i) const { return m_rows.at(size_t(i)); }
    ListRow &rowRef(int i) { return m_rows.at(size_t(i)); }
    void setText(int row, int col, const QString &text);
    void removeRowAt(int row);
    // Puts the rows into a new order (order[i] = old index of the new row i);
    // the selection follows its rows.
    void applyOrder(const std::vector<int> &order);

private:
    QList<ListColumn> m_columns;
    std::vector<ListRow> m_rows;
};

class ListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The class text drawn blue (JgEnde + 1).
    std::function<int()> leaverGrade;
};

class ReportListView : public QTreeView {
    Q_OBJECT
public:
    explicit ReportListView(QWidget *parent = nullptr);

    void setColumns(const QList<ListColumn> &cols);
    ReportListModel *listModel() const { return m_model; }
    ListItemDelegate *rowPainter() const { return m_delegate; }
    void setMultiSelect(bool on);
    bool multiSelect() const;
    // The list font: Arial at a pixel height.
    void setFontHeight(int px);
    int fontHeight() const;

    int rowCount() const { return m_model->rowCount(); }
    // The first selected row, -1 with none.
    int selectedRow() const;
    QList<int> selectedRows() const;
    int selectedCount() const;
    bool hasSelection() const { return selectedRow() >= 0; }
    void selectRow(int row, bool focus = true);
    void deselectAll();
    void makeVisible(int row);
    const ListRow &row(int i) const { return m_model->row(i); }
    // Typing in a list is the window's business, not a search on the first column.
    void keyboardSearch(const QString &) override {}

signals:
    // The set of selected rows changed (from the user or from the program).
    void rowSelectionChanged();
    void rowDoubleClicked(int row);
    void columnClicked(int column);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    ReportListModel *m_model;
    ListItemDelegate *m_delegate;
};
