#pragma once
// TFOptCh "Optionen nur für die Chefs und Chefinnen der Bücherei": the
// administrator options. Made for each opening and freed afterwards.

#include "settings/OptChLogic.h"

#include <QButtonGroup>
#include <QDialog>

#include <memory>

namespace Ui {
class TFOptCh;
}

class TFOptCh : public QDialog {
    Q_OBJECT
public:
    explicit TFOptCh(OptionsHost &host, QWidget *parent = nullptr);
    ~TFOptCh() override;
    Ui::TFOptCh *ui() const { return m_ui.get(); }

    // FormActivate, then the dialog; Accepted after Ok.
    int run();
    void FormActivate();
    void BtOkClick();
    void BtnFileClick();
    // Button2 (import folder) and Button3 (backup-copy folder).
    void Button1Click(QObject *sender);
    void RGSigClick();
    bool newDefaultFile() const { return m_newDefaultFile; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void toControls(const OptChWerte &w, const OptChAnsicht &a);
    OptChWerte fromControls() const;
    // After a refusal: the field to correct, on its page, its text selected.
    void zeigeFeld(const QString &name);

    std::unique_ptr<Ui::TFOptCh> m_ui;
    OptionsHost &m_host;
    QButtonGroup m_rgSig;
    bool m_newDefaultFile = false;
};
