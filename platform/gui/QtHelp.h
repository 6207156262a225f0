#pragma once
// The help file "LQT.chm" beside the program, opened with the system's viewer
// for that kind of file. Without the file or a viewer nothing happens.

#include "platform/Services.h"

#include <QString>

class QtHelp : public Help {
public:
    explicit QtHelp(const QString &progDir) : m_progDir(progDir) {}
    void showContext(int contextId) override;
    QString helpFile() const;

private:
    QString m_progDir;
};
