#include "platform/gui/QtSound.h"

#include <QApplication>

void QtSound::tone(int, int) {
    // No portable access to the PC speaker: the system beep stands in for it.
    QApplication::beep();
}

void QtSound::beep() {
    QApplication::beep();
}
