#pragma once
// TFOptionen "Anwender-Optionen": the options every user may change. The
// form lives for the run; each opening loads its controls from the settings.

#include "settings/OptionenLogic.h"

#include <QButtonGroup>
#include <QDialog>

#include <memory>

class QFrame;

namespace Ui {
class TFOptionen;
}

class TFOptionen : public QDialog {
    Q_OBJECT
public:
    explicit TFOptionen(OptionsHost &host, QWidget *parent = nullptr);
    ~TFOptionen() override;
    Ui::TFOptionen *ui() const { return m_ui.get(); }

    // FormActivate, then the dialog; Accepted after Ok.
    int run();
    void FormActivate();
    void BOkClick();
    // The colour of a shape ($00BBGGRR), as the colour dialog sets it.
    quint32 shapeColour(QFrame *shape) const;
    void setShapeColour(QFrame *shape, quint32 colour);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void Shape1MouseDown(QFrame *shape);
    void toControls(const OptionenWerte &w);
    OptionenWerte fromControls() const;

    std::unique_ptr<Ui::TFOptionen> m_ui;
    OptionsHost &m_host;
    QButtonGroup m_radioGroup1, m_rgSc, m_rgJhgWahl;
    bool m_aliasesEdited = false;
    bool m_loading = false;
    bool m_rgScVisible = true;
};
