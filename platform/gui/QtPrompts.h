#pragma once
// Message boxes and file choice with Qt's dialogs and German button texts.

#include "platform/Prompts.h"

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

private:
    std::optional<QString> fileDialog(const FileRequest &req, bool save);
    QWidget *m_parent;
    QString m_title;
};
