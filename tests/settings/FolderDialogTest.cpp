// The program's folder dialog: its caption, the prompt, the new-folder
// button only where asked, and the chosen folder.

#include "platform/gui/QtPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// chooseFolder runs the dialog modally, so a 50 ms single-shot timer fires inside its event loop,
// records the caption, the FolderPrompt label and the ReadOnly option, and then accepts.
TEST(FolderDialog, ShowsCaptionAndPromptAndOffersANewFolderOnlyWhereAsked) {
    QTemporaryDir dir;
    QtPrompts prompts;
    for (bool allowNew : {false, true}) {
        QString title, prompt;
        bool readOnly = !allowNew;
        QTimer::singleShot(50, [&] {
            auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            title = dlg->windowTitle();
            if (auto *l = dlg->findChild<QLabel *>(QStringLiteral("FolderPrompt")))
                prompt = l->text();
            readOnly = dlg->testOption(QFileDialog::ReadOnly);
            QMetaObject::invokeMethod(dlg, "accept");
        });
        const auto chosen = prompts.chooseFolder(QStringLiteral("Ordner für Import"), dir.path(),
                                                 QStringLiteral("Legen Sie hier den gewünschten "
                                                                "Pfad fest."),
                                                 allowNew);
        EXPECT_EQ(title, QStringLiteral("Ordner für Import"));
        EXPECT_EQ(prompt, QStringLiteral("Legen Sie hier den gewünschten Pfad fest."));
        // The ReadOnly option marks the dialog without a new-folder button, so it is expected only
        // when allowNew is false.
        EXPECT_EQ(readOnly, !allowNew);
        ASSERT_TRUE(chosen.has_value());
        // Both paths are made canonical so the chosen folder matches even when the temporary path
        // goes through a link.
        EXPECT_EQ(QDir(*chosen).canonicalPath(), QDir(dir.path()).canonicalPath());
    }
}
