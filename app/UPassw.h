#pragma once
// The password question: a masked field and "Ok". The dialog only takes the
// text; checking it is AskPasswort's (records/Passwords.h).

#include "platform/Prompts.h"

#include <QDialog>

namespace Ui {
class TFPassw;
}

class TFPassw : public QDialog {
    Q_OBJECT
public:
    explicit TFPassw(QWidget *parent = nullptr);
    ~TFPassw() override;

    // The texts of the start question or of the administrator question.
    void setProgrammstart(bool on);
    void setTexts(const QString &caption, const QString &prompt);
    bool programmstart() const { return Programmstart; }
    QString passwort() const;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void Button1Click();

private:
    void FormActivate();

    Ui::TFPassw *ui;
    bool Programmstart = false;
    QString m_caption, m_prompt;
};

// The program's prompts with the password question shown by TFPassw; every
// other question goes to `inner`.
class TFPasswPrompts : public Prompts {
public:
    explicit TFPasswPrompts(Prompts &inner, QWidget *parent = nullptr)
        : m_inner(inner), m_parent(parent) {}

    MsgButton message(const MessageRequest &req) override { return m_inner.message(req); }
    std::optional<QString> openFile(const FileRequest &req) override {
        return m_inner.openFile(req);
    }
    std::optional<QString> saveFile(const FileRequest &req) override {
        return m_inner.saveFile(req);
    }
    std::optional<QString> chooseFolder(const QString &caption, const QString &start,
                                        const QString &prompt, bool allowNewFolder) override {
        return m_inner.chooseFolder(caption, start, prompt, allowNewFolder);
    }
    std::optional<QString> password(const QString &caption, const QString &prompt) override;

private:
    Prompts &m_inner;
    QWidget *m_parent;
};
