/*
 * Tests the password pieces: the PBKDF2-SHA256 helper is checked against Qt's QPasswordDigestor,
 * the TFPassw dialog against its widget names, texts and two modes, and AskPasswort is run through
 * the real modal dialog. DialogAnswerer drives that last test: it is started before the blocking
 * call, then polls on timers for the active modal TFPassw and types or cancels one scripted answer
 * per dialog.
 */
#include "app/UPassw.h"
#include "records/Passwords.h"
#include "tests/support/FakePrompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPasswordDigestor>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers the next modal password dialogs, one script entry each (nullopt: close box).
// Lives until the questions it answers are over.
struct DialogAnswerer {
    // Consumed front to back, one entry per dialog that appears; the test reads it afterwards to
    // see how many dialogs were answered.
    std::deque<std::optional<QString>> answers;

    void start(std::deque<std::optional<QString>> a) {
        answers = std::move(a);
        // The zero timer fires only once the event loop runs, which here is the nested loop of the
        // modal dialog opened by the call made right after start.
        QTimer::singleShot(0, [this] { step(); });
    }
    void step() {
        // No dialog yet, or another kind of modal widget: try again in 5 ms, as long as it takes.
        auto *dlg = qobject_cast<TFPassw *>(QApplication::activeModalWidget());
        if (!dlg) {
            QTimer::singleShot(5, [this] { step(); });
            return;
        }
        // Precondition: step only runs while answers holds at least one entry, so start needs a
        // non-empty script.
        const auto a = answers.front();
        answers.pop_front();
        if (a) {
            // Typed key by key into Edit1, then Button1 is clicked to accept.
            QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("Edit1")), *a);
            dlg->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        } else {
            dlg->reject();
        }
        // The next dialog opens only after this one closes, so a further answer is scheduled only
        // while entries remain; the timer chain ends with the script.
        if (!answers.empty())
            QTimer::singleShot(5, [this] { step(); });
    }
};

// Three cases: plain ASCII, non-ASCII with 1000 iterations, and an empty password; every key is 32
// bytes.
TEST(PasswordHash, MatchesQtsPbkdf2) {
    for (const auto &[pw, salt, it] :
         {std::tuple{"kolm", "0123456789abcdef", 1}, std::tuple{"Größe€", "s", 1000},
          std::tuple{"", "leer", 3}}) {
        // Both functions get the same UTF-8 bytes, so the multibyte characters of the second case
        // are hashed as bytes.
        const QByteArray p = QString::fromUtf8(pw).toUtf8();
        EXPECT_EQ(Pbkdf2Sha256(p, salt, it, 32),
                  QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, p, salt, it, 32))
            << pw;
    }
}

TEST(TFPassw, FormAndTexts) {
    TFPassw dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Passwort"));
    auto *label = dlg.findChild<QLabel *>(QStringLiteral("Label1"));
    auto *edit = dlg.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    auto *button = dlg.findChild<QPushButton *>(QStringLiteral("Button1"));
    ASSERT_TRUE(label && edit && button);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(button->text(), QStringLiteral("Ok"));
    EXPECT_TRUE(button->isDefault());
    EXPECT_TRUE(label->wordWrap());
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);

    // The edit is filled with "alt" first to show that showing the dialog clears it.
    dlg.setProgrammstart(true);
    edit->setText(QStringLiteral("alt"));
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Programmstart"));
    EXPECT_EQ(
        label->text(),
        QStringLiteral("Geben Sie das Passwort ein, um mit diesem Programm arbeiten zu können:"));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("Kolm"));
    QTest::keyClick(edit, Qt::Key_Return); // the default button
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.passwort(), QStringLiteral("Kolm"));

    // Switching the mode on a shown dialog updates the title and label at once.
    dlg.setProgrammstart(false);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Chef-Passwort"));
    EXPECT_EQ(label->text(),
              QStringLiteral(
                  "Geben Sie das Passwort ein, um die beabsichtigten Aktionen durchzuführen:"));
}

TEST(TFPassw, AskPasswortThroughTheDialog) {
    FakePrompts inner;
    TFPasswPrompts prompts(inner);
    TPasswoerter pw;
    pw.ChefPasswort = TPasswort::Neu(QStringLiteral("Chef"), 10);

    DialogAnswerer answerer;
    // "CHEF" differs only in case and is refused with this message, so the comparison is
    // case-sensitive; the second answer then succeeds.
    inner.expect(QStringLiteral("falsches Passwort!"));
    answerer.start({QStringLiteral("CHEF"), QStringLiteral("Chef")});
    EXPECT_TRUE(AskPasswort(pw, prompts, false));
    // Both answers used up: exactly two dialogs were shown.
    EXPECT_TRUE(answerer.answers.empty());

    // The close box gives false.
    answerer.start({std::nullopt});
    EXPECT_FALSE(AskPasswort(pw, prompts, false));
}

} // namespace
