/*
 * Shows a frameless tool window that stays on top without taking the focus, placed in the middle
 * of the primary screen's free area each time it is shown.
 */
#include "app/UHinweisSp.h"

#include "ui_UHinweisSp.h"

#include <QGuiApplication>
#include <QScreen>

TFHinweisSp::TFHinweisSp(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_ui(std::make_unique<Ui::TFHinweisSp>()) {
    m_ui->setupUi(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

TFHinweisSp::~TFHinweisSp() = default;

void TFHinweisSp::ShowNotice() {
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window goes to the centre of the area minus half its own size; without a primary
        // screen it keeps its position.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    // Painted now: the save that follows keeps the event loop busy.
    repaint();
}
