#pragma once
// TFHinweisSp: the borderless notice "Daten werden gespeichert ..." shown on top,
// centred on the desktop, without taking the focus, while the autosave runs.

#include <QWidget>

#include <memory>

namespace Ui {
class TFHinweisSp;
}

class TFHinweisSp : public QWidget {
    Q_OBJECT
public:
    explicit TFHinweisSp(QWidget *parent = nullptr);
    ~TFHinweisSp() override;

    // Shows the notice without activating it and paints it at once.
    void ShowNotice();

    Ui::TFHinweisSp *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TFHinweisSp> m_ui;
};
