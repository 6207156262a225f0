/*
 * Paints list items whose text holds tab-separated columns. pixelStops turns the stops from dialog
 * units into pixels and continues past the set stops at kDefaultStop intervals; paint draws the
 * item without text, then draws each part at the next stop. install reuses the list's delegate
 * when it already is a TabStopDelegate and only swaps its stops.
 */
#include "reports/TabStopDelegate.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>

namespace {
constexpr int kDefaultStop = 32; // dialog units between default stops
}

QList<int> TabStopDelegate::pixelStops(int avgCharWidth, int n) const {
    QList<int> r;
    int last = 0;
    for (int i = 0; i < n; ++i) {
        // Past the set stops each stop is the previous one plus 32: stops {40} with n = 3 give 40,
        // 72, 104 units, which is 80, 144, 208 pixels for an average width of 8.
        const int du = i < m_stops.size() ? m_stops[i] : last + kDefaultStop;
        last = du;
        r.append(du * avgCharWidth / 4);
    }
    return r;
}

void TabStopDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // Cleared so the style draws only the background, selection and focus, and not the raw text
    // with its tabs.
    opt.text.clear();
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

    // A tab moves to the first stop beyond the text so far, as tabbed text does.
    const QStringList parts = text.split(u'\t');
    const QFontMetrics fm(opt.font);
    const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
    // Enough stops that each tab in the line finds one beyond the width of the text rectangle.
    const int need = int(m_stops.size()) + int(parts.size()) + r.width() / 8;
    const QList<int> stops = pixelStops(fm.averageCharWidth(), need);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                         : QPalette::Text));
    int x = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            // With no stop beyond x, a tab falls back to a single space's width.
            int next = x + fm.horizontalAdvance(u' ');
            for (int st : stops)
                if (st > x) {
                    next = st;
                    break;
                }
            x = next;
        }
        painter->drawText(QRect(r.left() + x, r.top(), std::max(0, r.width() - x), r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, parts[i]);
        x += fm.horizontalAdvance(parts[i]);
    }
    painter->restore();
}

TabStopDelegate *TabStopDelegate::install(QListWidget *list, const QList<int> &dialogUnits) {
    auto *d = qobject_cast<TabStopDelegate *>(list->itemDelegate());
    if (!d) {
        d = new TabStopDelegate(list);
        list->setItemDelegate(d);
    }
    d->setStops(dialogUnits);
    // Repaints the visible items with the new stops.
    list->viewport()->update();
    return d;
}
