#pragma once
// A number field whose typed digits are never cut to its limits: the keyboard
// takes any number of up to five digits, so a wrong value stays in sight until
// the dialog refuses it with a message naming the limits. The arrow keys,
// the arrow buttons and the wheel keep to the limits.

#include <QSpinBox>

class LimitSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit LimitSpinBox(QWidget *parent = nullptr);

    void setLimits(int lower, int upper);
    int lowerLimit() const { return m_lower; }
    int upperLimit() const { return m_upper; }

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int m_lower = 0, m_upper = 99999;
};
