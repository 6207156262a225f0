#pragma once
// The user's page changes of a QTabWidget, made vetoable. A click on a tab,
// the arrow keys and the wheel on the tab bar, a tab's mnemonic and Ctrl+Tab
// first ask `changing`; only a yes changes the page, and `changed` follows.
// A change made by the program (QTabWidget::setCurrentIndex) asks nothing.

#include <QObject>

#include <functional>

class QTabBar;
class QTabWidget;

class PageChangeGuard : public QObject {
    Q_OBJECT
public:
    explicit PageChangeGuard(QTabWidget *pages);

    // Asked before the user leaves page `from` for page `to`; false keeps `from`.
    std::function<bool(int from, int to)> changing;
    // After a page change the user made.
    std::function<void(int index)> changed;

    // The user's change to page `to`: asks first; true when the page changed.
    bool requestChange(int to);
    // The next visible, enabled page from `from` in direction `step` (±1), or
    // -1; with `wrap` the search goes round once.
    int nextPage(int from, int step, bool wrap) const;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    bool selectable(int index) const;
    QTabWidget *pages;
    QTabBar *bar;
};
