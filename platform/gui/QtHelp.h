#pragma once
// The help file "LQT.chm" beside the program, opened with the system's viewer
// for that kind of file. When the file is missing or the system cannot open
// it, the user is told so, naming the file and where it was looked for.

#include "platform/Services.h"

#include <QString>

#include <functional>

class Prompts;
class QUrl;

class QtHelp : public Help {
public:
    // `open` hands the file to the system (QDesktopServices::openUrl unless
    // set) and reports whether that worked.
    QtHelp(const QString &progDir, Prompts &prompts,
           std::function<bool(const QUrl &)> open = {});
    void showContext(int contextId) override;
    QString helpFile() const;

private:
    QString m_progDir;
    Prompts &m_prompts;
    std::function<bool(const QUrl &)> m_open;
};
