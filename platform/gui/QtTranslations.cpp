#include "platform/gui/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

QStringList QtTranslationFolders(const QString &programDir) {
    QStringList folders;
    if (!programDir.isEmpty())
        folders << QDir(programDir).filePath(QStringLiteral("translations"));
    folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return folders;
}

QTranslator *InstallQtTranslations(const QString &programDir) {
    auto *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // "qtbase" holds the texts of the widgets and print dialogs; "qt" is the
    // catalogue that pulls in every installed module and fails when one of
    // them is missing, so it only stands in for a bundle without "qtbase".
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const QString &folder : QtTranslationFolders(programDir)) {
        for (const QString &name : {QStringLiteral("qtbase"), QStringLiteral("qt")}) {
            auto translator = std::make_unique<QTranslator>(app);
            if (translator->load(german, name, QStringLiteral("_"), folder) &&
                QCoreApplication::installTranslator(translator.get()))
                return translator.release();
        }
    }
    return nullptr;
}
