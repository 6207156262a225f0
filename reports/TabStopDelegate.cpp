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
    opt.text.clear();
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

    const QStringList parts = text.split(u'\t');
    const QFontMetrics fm(opt.font);
    const QList<int> stops = pixelStops(fm.averageCharWidth(), int(parts.size()) - 1);
    const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                          : QPalette::Text));
    int x = r.left();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            x = std::max(x + fm.horizontalAdvance(u' '), r.left() + stops[i - 1]);
        const int end = i + 1 < parts.size() ? r.left() + stops[i] : r.right();
        painter->drawText(QRect(x, r.top(), std::max(0, end - x), r.height()),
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
    list->viewport()->update();
    return d;
}
