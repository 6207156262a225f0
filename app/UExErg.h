#pragma once
// TFExErg "Exemplare ergänzen": a range of new copy numbers and their common
// comment. Lives for the run; the comment choice stays between uses.

#include "app/BookSetCommands.h"

#include <QDialog>

#include <memory>

class Prompts;
class QLineEdit;

namespace Ui {
class TFExErg;
}

class TFExErg : public QDialog {
    Q_OBJECT
public:
    TFExErg(const TGlobals &g, Prompts &prompts, QWidget *parent = nullptr);
    ~TFExErg() override;

    Ui::TFExErg *ui() const { return m_ui.get(); }

    int MinStart = 1;
    bool Aktualisierung = false;
    // The set being edited (for StartNummerExists); set by the caller.
    const TBuchSatz *BuchSatz = nullptr;

    bool StartNummerExists() const;
    int von() const;
    int bis() const;
    QString kommentar() const;
    void BOkClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void FormActivate();
    void startOrCountChanged();
    void endChanged();
    void updateOk();
    void setLinked(QLineEdit *edit, const QString &text);

    const TGlobals &g;
    Prompts &m_prompts;
    std::unique_ptr<Ui::TFExErg> m_ui;
};
