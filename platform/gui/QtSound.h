#pragma once
// Sounds. Machines without a PC speaker that the program could drive get the
// system's beep instead of a tone of a given pitch.

#include "platform/Services.h"

class QtSound : public Sound {
public:
    void tone(int frequency, int durationMs) override;
    void beep() override;
};
