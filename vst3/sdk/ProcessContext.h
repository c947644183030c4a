#pragma once
// Transport and time information handed to process, and the plug-in's declaration of the
// fields it needs.

#include "vst3/sdk/FUnknown.h"

#include <cstddef>

// Natural layout whatever packing the including file has set; the asserts below check it.
#pragma pack(push, 16)

namespace vst3 {

struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask; // bit 0 = minor second …; 0x0FFF used, 0xF000 reserved
};

struct FrameRate {
    static constexpr uint32 kPullDownRate = 1 << 0;
    static constexpr uint32 kDropRate = 1 << 1;

    uint32 framesPerSecond;
    uint32 flags;
};

struct ProcessContext {
    // Bits of `state`
    static constexpr uint32 kPlaying = 1 << 1;
    static constexpr uint32 kCycleActive = 1 << 2;
    static constexpr uint32 kRecording = 1 << 3;
    static constexpr uint32 kSystemTimeValid = 1 << 8;
    static constexpr uint32 kProjectTimeMusicValid = 1 << 9;
    static constexpr uint32 kTempoValid = 1 << 10;
    static constexpr uint32 kBarPositionValid = 1 << 11;
    static constexpr uint32 kCycleValid = 1 << 12;
    static constexpr uint32 kTimeSigValid = 1 << 13;
    static constexpr uint32 kSmpteValid = 1 << 14;
    static constexpr uint32 kClockValid = 1 << 15;
    static constexpr uint32 kContTimeValid = 1 << 17;
    static constexpr uint32 kChordValid = 1 << 18;

    uint32 state;
    double sampleRate;              // always valid
    TSamples projectTimeSamples;    // always valid
    int64 systemTime;               // nanoseconds, kSystemTimeValid
    TSamples continousTimeSamples;  // kContTimeValid
    TQuarterNotes projectTimeMusic; // kProjectTimeMusicValid
    TQuarterNotes barPositionMusic; // kBarPositionValid
    TQuarterNotes cycleStartMusic;  // kCycleValid
    TQuarterNotes cycleEndMusic;    // kCycleValid
    double tempo;                   // beats per minute, kTempoValid
    int32 timeSigNumerator;         // kTimeSigValid
    int32 timeSigDenominator;       // kTimeSigValid
    Chord chord;                    // kChordValid
    int32 smpteOffsetSubframes;     // 1/80 frame, kSmpteValid
    FrameRate frameRate;            // kSmpteValid
    int32 samplesToNextClock;       // kClockValid
};

static_assert(sizeof(Chord) == 4 && alignof(Chord) == 2 && offsetof(Chord, chordMask) == 2);
static_assert(sizeof(FrameRate) == 8 && alignof(FrameRate) == 4);
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8);
static_assert(offsetof(ProcessContext, sampleRate) == 8 && offsetof(ProcessContext, systemTime) == 24);
static_assert(offsetof(ProcessContext, projectTimeMusic) == 40 && offsetof(ProcessContext, tempo) == 72);
static_assert(offsetof(ProcessContext, timeSigNumerator) == 80 && offsetof(ProcessContext, chord) == 88);
static_assert(offsetof(ProcessContext, smpteOffsetSubframes) == 92);
static_assert(offsetof(ProcessContext, frameRate) == 96 &&
              offsetof(ProcessContext, samplesToNextClock) == 104);

class IProcessContextRequirements : public FUnknown {
public:
    static constexpr uint32 kNeedSystemTime = 1 << 0;
    static constexpr uint32 kNeedContinousTimeSamples = 1 << 1;
    static constexpr uint32 kNeedProjectTimeMusic = 1 << 2;
    static constexpr uint32 kNeedBarPositionMusic = 1 << 3;
    static constexpr uint32 kNeedCycleMusic = 1 << 4;
    static constexpr uint32 kNeedSamplesToNextClock = 1 << 5;
    static constexpr uint32 kNeedTempo = 1 << 6;
    static constexpr uint32 kNeedTimeSignature = 1 << 7;
    static constexpr uint32 kNeedChord = 1 << 8;
    static constexpr uint32 kNeedFrameRate = 1 << 9;
    static constexpr uint32 kNeedTransportState = 1 << 10;

    /// Asked once between initialize and setActive; the answer cannot change later.
    virtual uint32 PLUGIN_API getProcessContextRequirements() = 0;

    static constexpr Uid iid{0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0};

protected:
    ~IProcessContextRequirements() = default;
};

} // namespace vst3

#pragma pack(pop)
