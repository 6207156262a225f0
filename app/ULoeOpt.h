#pragma once
// TFLoeOpt: how leavers who still hold books are deleted (RG items 0 to 2).

#include <QDialog>

#include <memory>

namespace Ui {
class TFLoeOpt;
}

class TFLoeOpt : public QDialog {
    Q_OBJECT
public:
    explicit TFLoeOpt(QWidget *parent = nullptr);
    ~TFLoeOpt() override;

    Ui::TFLoeOpt *ui() const { return m_ui.get(); }
    // The chosen item of RG (0, 1, 2), -1 with none.
    int itemIndex() const;
    void setItemIndex(int i);

private:
    std::unique_ptr<Ui::TFLoeOpt> m_ui;
};
