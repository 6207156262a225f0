#pragma once
// Every message box, question and file choice of the program goes through this
// interface, so tests can answer them and check their exact texts.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum class MsgIcon { None, Information, Warning, Error, Question };

// Button ids as the program's dialogs know them.
enum class MsgButton {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

struct MessageRequest {
    QString text;
    QString caption; // empty: the application's title
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgButton defaultButton = MsgButton::None; // None: the first button
};

struct FileRequest {
    QString title;
    QString initialDir;
    QString fileName;
    QString filter;      // "Büchereidatei (*.bd)|*.bd|Alle Dateien (*.*)|*.*"
    int filterIndex = 1; // 1-based, as the filter pairs count
    QString defaultExt;  // without dot
    bool mustExist = false;
    bool overwritePrompt = true;
    QString acceptLabel; // text of the dialog's accept button; empty: the dialog's own
    QString folderLabel; // label of the folder choice; empty: the dialog's own
};

class Prompts {
public:
    virtual ~Prompts() = default;

    // Shows a message box; Esc or the close box answers Cancel (or No when there is no Cancel).
    virtual MsgButton message(const MessageRequest &req) = 0;
    // File and folder choice; nullopt when cancelled.
    virtual std::optional<QString> openFile(const FileRequest &req) = 0;
    virtual std::optional<QString> saveFile(const FileRequest &req) = 0;
    // The folder dialog: `prompt` is shown above the folders; `allowNewFolder`
    // offers a button that makes a new folder.
    virtual std::optional<QString> chooseFolder(const QString &caption, const QString &start,
                                                const QString &prompt, bool allowNewFolder) = 0;
    // Password entry (masked); nullopt when cancelled.
    virtual std::optional<QString> password(const QString &caption, const QString &prompt) = 0;

    // Conveniences over message().
    void info(const QString &text, const QString &caption = QString(),
              MsgIcon icon = MsgIcon::None) {
        message({text, caption, icon, MsgButtons::Ok, MsgButton::None});
    }
    MsgButton ask(const QString &text, const QString &caption, MsgButtons buttons,
                  MsgButton defaultButton = MsgButton::None, MsgIcon icon = MsgIcon::Question) {
        return message({text, caption, icon, buttons, defaultButton});
    }
};

// Passes every prompt on to another Prompts after running `before` (for
// example, hiding an always-on-top notice that would cover the box).
class PromptsWithPrelude : public Prompts {
public:
    template <class F>
    PromptsWithPrelude(Prompts &inner, F before) : m_inner(inner), m_before(std::move(before)) {}

    MsgButton message(const MessageRequest &req) override {
        m_before();
        return m_inner.message(req);
    }
    std::optional<QString> openFile(const FileRequest &req) override {
        m_before();
        return m_inner.openFile(req);
    }
    std::optional<QString> saveFile(const FileRequest &req) override {
        m_before();
        return m_inner.saveFile(req);
    }
    std::optional<QString> chooseFolder(const QString &caption, const QString &start,
                                        const QString &prompt, bool allowNewFolder) override {
        m_before();
        return m_inner.chooseFolder(caption, start, prompt, allowNewFolder);
    }
    std::optional<QString> password(const QString &caption, const QString &prompt) override {
        m_before();
        return m_inner.password(caption, prompt);
    }

private:
    Prompts &m_inner;
    std::function<void()> m_before;
};
