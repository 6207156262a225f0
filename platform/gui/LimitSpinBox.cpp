/*
 * Keeps the typed range at 0–99999, while the arrows and the wheel keep to the separate limits set
 * by setLimits.
 */
#include "platform/gui/LimitSpinBox.h"

#include <algorithm>

LimitSpinBox::LimitSpinBox(QWidget *parent) : QSpinBox(parent) {
    setRange(0, 99999);
}

void LimitSpinBox::setLimits(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
}

void LimitSpinBox::stepBy(int steps) {
    // A typed value outside the limits moves into them on the first step: with limits 1–10 and 50
    // typed, up gives 10.
    setValue(std::clamp(value() + steps * singleStep(), m_lower, m_upper));
    selectAll();
}

QAbstractSpinBox::StepEnabled LimitSpinBox::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    StepEnabled e = StepNone;
    if (value() < m_upper)
        e |= StepUpEnabled;
    if (value() > m_lower)
        e |= StepDownEnabled;
    return e;
}
