// Help requests: a missing help file or one the system cannot open is
// reported, never passed over in silence.

#include "platform/gui/QtHelp.h"
#include "tests/support/FakePrompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(Help, MissingOrUnopenableFileIsReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The expected path uses native separators, the form the message shows.
    const QString file = QDir::toNativeSeparators(QDir(dir.path()).filePath(QStringLiteral("LQT.chm")));
    FakePrompts prompts;
    QList<QUrl> opened;
    bool opens = false;
    // The callback stands in for the system's opener. It records every URL handed to it and
    // returns `opens`, so the test decides whether a viewer accepted the file.
    QtHelp help(dir.path(), prompts, [&](const QUrl &url) {
        opened.append(url);
        return opens;
    });

    prompts.expectFull({QStringLiteral("Die Hilfedatei „LQT.chm“ wurde nicht gefunden.\r"
                                       "Sie wurde im Programmordner gesucht:\r") + file,
                        MsgButton::Ok, QStringLiteral("Hilfe"), MsgButtons::Ok, std::nullopt});
    // With no file present, the not-found message appears and nothing reaches the opener.
    help.showContext(0);
    EXPECT_TRUE(opened.isEmpty());

    // An empty file is enough for the help file to count as present.
    QFile chm(help.helpFile());
    ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
    chm.close();
    prompts.expectFull({QStringLiteral("Die Hilfedatei „LQT.chm“ konnte nicht geöffnet werden:\r") +
                            file +
                            QStringLiteral("\rAuf diesem Rechner ist kein Programm eingerichtet, das "
                                           "Hilfedateien im CHM-Format anzeigen kann."),
                        MsgButton::Ok, QStringLiteral("Hilfe"), MsgButtons::Ok, std::nullopt});
    // The opener is called, but it refuses, so the cannot-open message follows. The URL is the
    // plain local file whatever context number is asked for.
    help.showContext(4120);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(help.helpFile()));

    opens = true; // a viewer took it: nothing to say
    // Now the opener accepts, so no further message is queued.
    help.showContext(7505);
    EXPECT_EQ(opened.size(), 2);
    // Exactly two messages in all: the accepted request showed none.
    EXPECT_EQ(prompts.shown.size(), 2u);
}

} // namespace
