// The program's message boxes: German buttons, the default button, and Esc
// or the close box never answering "go on".

#include "platform/gui/QtPrompts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Answers the next modal box with a key (Esc) or by closing it.
void AnswerNextBox(bool closeBox) {
    QTimer::singleShot(0, [closeBox] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        if (closeBox) {
            box->close();
        } else {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
        }
    });
}
} // namespace

TEST(MainPrompts, BoxesHaveGermanButtonsAndTheAskedDefault) {
    QMessageBox box;
    QtPrompts::setUpBox(box,
                        {QStringLiteral("Zeile 1\rZeile 2"), QString(), MsgIcon::Question,
                         MsgButtons::YesNoCancel, MsgButton::No},
                        QStringLiteral("Stapelhof"));
    EXPECT_EQ(box.text(), QStringLiteral("Zeile 1\nZeile 2"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Stapelhof"));
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
    EXPECT_EQ(box.escapeButton(), box.button(QMessageBox::Cancel));
}

TEST(MainPrompts, EscapeAndCloseBoxNeverGoOn) {
    QtPrompts p;
    struct Case {
        MsgButtons buttons;
        MsgButton expected;
    } cases[] = {{MsgButtons::Ok, MsgButton::Ok},
                 {MsgButtons::OkCancel, MsgButton::Cancel},
                 {MsgButtons::YesNo, MsgButton::No},
                 {MsgButtons::YesNoCancel, MsgButton::Cancel},
                 {MsgButtons::RetryCancel, MsgButton::Cancel},
                 {MsgButtons::AbortRetryIgnore, MsgButton::Abort}};
    for (const Case &c : cases)
        for (bool closeBox : {false, true}) {
            AnswerNextBox(closeBox);
            const MsgButton got = p.message({QStringLiteral("Frage?"), QStringLiteral("Test"),
                                             MsgIcon::None, c.buttons, MsgButton::Yes});
            EXPECT_EQ(int(got), int(c.expected)) << int(c.buttons) << " close=" << closeBox;
        }
}

TEST(MainPrompts, FileFiltersBecomeQtNameFilters) {
    EXPECT_EQ(QtPrompts::nameFilters(QStringLiteral(
                  "Büchereidatei (*.bd)|*.bd|Backup-Dateien|Biblioth.~??|Alle Dateien (*.*)|*.*")),
              (QStringList{QStringLiteral("Büchereidatei (*.bd)"),
                           QStringLiteral("Backup-Dateien (Biblioth.~??)"),
                           QStringLiteral("Alle Dateien (*.*)")}));
}
