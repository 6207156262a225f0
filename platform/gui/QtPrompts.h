#pragma once
// Message boxes and file choice with Qt's dialogs and German button texts
// (the file dialogs take theirs from Qt's German translation).

#include "platform/Prompts.h"

#include <QHash>
#include <QMessageBox>

class QWidget;

class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    // Caption of a box asked without one (the application's title).
    void setApplicationTitle(const QString &title) { m_title = title; }

    MsgButton message(const MessageRequest &req) override;
    std::optional<QString> openFile(const FileRequest &req) override;
    std::optional<QString> saveFile(const FileRequest &req) override;
    std::optional<QString> chooseFolder(const QString &caption, const QString &start,
                                        const QString &prompt, bool allowNewFolder) override;
    std::optional<QString> password(const QString &caption, const QString &prompt) override;

    // The one place where the answers of Qt's message box become the
    // program's button ids. A box closed without a choice (Esc, close box)
    // gives the escape answer, never a "go on".
    static MsgButton mapResult(QMessageBox::StandardButton b);
    static MsgButton escapeAnswer(MsgButtons buttons);
    // Builds the box without showing it (tests look at it).
    static void setUpBox(QMessageBox &box, const MessageRequest &req,
                         const QString &applicationTitle = QString());
    // "Text (*.x)|*.x|..." as Qt's name filters.
    static QStringList nameFilters(const QString &filter);
    // Line breaks written as "\r" (alone or before "\n") become "\n".
    static QString displayText(const QString &text);

    // The folder a file dialog starts in (see fileDialog).
    QString startFolder(const FileRequest &req) const;

private:
    static QString kindOf(const FileRequest &req);
    std::optional<QString> fileDialog(const FileRequest &req, bool save);
    QHash<QString, QString> m_lastFolders; // kind of file -> folder last chosen in
    QWidget *m_parent;
    QString m_title;
};
