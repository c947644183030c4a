#pragma once

#include "effect/dsp/ModeTable.h"

#include <cstddef>

namespace cindermill::dsp {

// What the editor draws as the mode's transfer curve: the output of the band the mode drives harder for a
// steady input x (1 is full scale, before the input gain) at the saturation (0 to 100 %) and input gain
// (dB), with the band shaper's envelope fully risen and the band gains left out, so that 0 % is the
// straight line of the input gain. Limited to +-4, as the shaping stage limits its sums.
double DisplayTransfer(SaturationMode mode, double saturationPercent, double inGainDb, double x);

// What the mode does, in a few words: the band it drives harder and where that band begins, from the mode
// table ("lows < 170 Hz", "highs > 4 kHz"). Cut to capacity - 1 bytes and NUL-terminated; 24 bytes hold
// every mode's text.
void DescribeMode(SaturationMode mode, char* text, std::size_t capacity);

} // namespace cindermill::dsp
