#pragma once
// What the desk windows share in showing their logic's edits and passing on
// the keys the logic let through.

#include "lending/DeskLogic.h"

class QKeyEvent;
class QLineEdit;
class QWidget;

// Limit, text and read-only state of an edit as the logic holds them (a
// limit of 0 is none; a text set by the program is never cut).
void ShowDeskEdit(QLineEdit *e, const DeskEdit &d);
// Caret and selection as the logic left them.
void ShowDeskCaret(QLineEdit *e, const DeskEdit &d);
// Caret and selection as the user left them.
struct EditCaret {
    int cursor = 0, selStart = 0, selLength = 0;
};
EditCaret ReadCaret(const QLineEdit *e);
// The character of a key as the desks' logic takes it: '\r' for Enter, '\b'
// for Backspace, the printable text otherwise; none for keys without one.
QChar KeyChar(int key, const QKeyEvent &ev);
// Sends the character `ch` (maybe changed by the logic; '\r' Enter, '\b'
// Backspace) of the key event `ev` to `target`, past the desk's own filter.
void SendCharKey(QWidget *target, const QKeyEvent &ev, QChar ch, bool &bypass);
