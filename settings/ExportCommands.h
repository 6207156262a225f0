#pragma once
// The commands of the "Datenexport" menu and the update check, free of
// widgets: questions and file choice through Prompts, files through FileOps.

#include "settings/UpdateCheck.h"

#include <QString>

#include <functional>
#include <optional>

class FileOps;
class Prompts;
class SettingsStore;
class TGlobals;

class ExportCommands {
public:
    ExportCommands(TGlobals &g, Prompts &prompts, SettingsStore &settings, FileOps &ops)
        : m_g(g), m_prompts(prompts), m_settings(settings), m_ops(ops) {}

    // "MySQL-Dump ...": question, file choice, the script written whole.
    void MySQLDump1Click();
    // "Text-Tabellen ...": questions, folder, the tables written whole.
    void DExpClick();
    // "Auf Update prüfen".
    void Version1Click();

    // Fetches the update script; HttpGetText with `http` unless set (tests).
    std::function<QString(const QString &url)> fetch;
    // The bounds of the update check's request (a shorter timeout in tests).
    HttpOptions http;
    // Called with true before the update check waits for the server and with
    // false when the answer is in (hourglass, busy notice, autosave held back).
    std::function<void(bool)> waiting;

private:
    bool writeOrReport(const QString &path, const QByteArray &bytes);
    // Asks before replacing an existing table; true: write it.
    bool mayWrite(const QString &path);

    bool m_checking = false; // an update check waits for its answer

    TGlobals &m_g;
    Prompts &m_prompts;
    SettingsStore &m_settings;
    FileOps &m_ops;
};
