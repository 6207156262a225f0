#pragma once
// Draws list-box lines whose columns are separated by tabs at fixed stops
// given in dialog units (a quarter of the font's average character width).
// Lines with more tabs than stops continue at the default stop width.

#include <QList>
#include <QStyledItemDelegate>

class QListWidget;

class TabStopDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TabStopDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}
    void setStops(const QList<int> &dialogUnits) { m_stops = dialogUnits; }
    const QList<int> &stops() const { return m_stops; }
    // The pixel positions of the first n stops for a font's average character width.
    QList<int> pixelStops(int avgCharWidth, int n) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Installs a delegate with these stops on a list (replacing an earlier one).
    static TabStopDelegate *install(QListWidget *list, const QList<int> &dialogUnits);

private:
    QList<int> m_stops;
};
