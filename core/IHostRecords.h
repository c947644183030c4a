#pragma once

#include <cstdint>

namespace cindermill {

// One short MIDI message: its sample offset within the block and three bytes.
struct IMidiMessage {
    int32_t offset = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// The host's transport as the binding last saw it.
struct ITransportInfo {
    double tempo = 0.0;
    double samplePosition = 0.0;
    double quarterNotePosition = 0.0;
    double lastBarStart = 0.0;
    double cycleStart = 0.0;
    double cycleEnd = 0.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool transportRunning = false;
    bool loopEnabled = false;
};

} // namespace cindermill
