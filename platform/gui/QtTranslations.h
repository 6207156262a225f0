#pragma once
// Qt's own dialogs (file and folder choice, page set-up, input boxes) speak
// German: their texts come from Qt's German translation files.

#include <QString>

class QTranslator;

// The folders searched for Qt's German translation files, in order: the
// folder "translations" beside the program (a deployed program brings its
// own), then the folder of the Qt installation.
QStringList QtTranslationFolders(const QString &programDir);

// Loads Qt's German texts from the first folder that holds them and installs
// them in the application, which owns the translator. Returns it, or nullptr
// when no folder holds the files (Qt's dialogs then stay English).
QTranslator *InstallQtTranslations(const QString &programDir);
