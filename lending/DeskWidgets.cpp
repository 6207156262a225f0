/*
 * Mirrors a DeskEdit into a QLineEdit and back, and replays keys after the desk logic has seen
 * them. The Show functions push logic state out, and ReadCaret pulls the user's caret in. KeyChar
 * turns a key event into the logic's character form, and SendCharKey resends the possibly replaced
 * character while bypass is set.
 */
#include "lending/DeskWidgets.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

void ShowDeskEdit(QLineEdit *e, const DeskEdit &d) {
    // The limit is raised to the current text length so text set by the program is never cut.
    // 32767 is used when the logic's limit is 0.
    e->setMaxLength(d.maxLength > 0 ? std::max<int>(d.maxLength, int(d.text.size())) : 32767);
    if (e->text() != d.text)
        e->setText(d.text);
    e->setReadOnly(d.readOnly);
}

void ShowDeskCaret(QLineEdit *e, const DeskEdit &d) {
    if (d.selLength > 0)
        e->setSelection(d.selStart, d.selLength);
    else
        e->setCursorPosition(std::min<int>(d.cursor, int(e->text().size())));
}

EditCaret ReadCaret(const QLineEdit *e) {
    const int selLen = int(e->selectedText().size());
    // Without a selection, selStart reports the cursor, as DeskEdit::caret expects.
    return {e->cursorPosition(), selLen > 0 ? e->selectionStart() : e->cursorPosition(), selLen};
}

QChar KeyChar(int key, const QKeyEvent &ev) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return u'\r';
    if (key == Qt::Key_Backspace)
        return u'\b';
    if (ev.text().size() == 1 && ev.text()[0].isPrint())
        return ev.text()[0];
    return QChar();
}

void SendCharKey(QWidget *target, const QKeyEvent &ev, QChar ch, bool &bypass) {
    // Backspace and Enter keep their key; any other character is sent with its upper-case code as
    // key, and Shift is removed from the modifiers.
    const int key = ch == u'\b'   ? int(Qt::Key_Backspace)
                    : ch == u'\r' ? ev.key()
                                  : int(ch.toUpper().unicode());
    const QString text = (ch == u'\r' || ch == u'\b') ? ev.text() : QString(ch);
    QKeyEvent copy(QEvent::KeyPress, key, ev.modifiers() & ~Qt::ShiftModifier, text);
    // bypass is true only while sendEvent delivers the copy synchronously.
    bypass = true;
    QCoreApplication::sendEvent(target, &copy);
    bypass = false;
}
