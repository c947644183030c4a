/*
 * Generates test signals frame by frame. Settings that pass CheckSignalSettings go to the
 * constructor, which derives the constants a kind needs, and Read then fills interleaved frames
 * from a running position. Sine, sweep and impulse follow from the frame number alone, whereas
 * noise, pluck, pink noise and drums carry state from one frame to the next. All channels draw
 * from one noise state, so the order of the draws is part of the signal: changing it changes the
 * output for a given seed, while the block size used for reading does not.
 */
#include "tools/hostkit/SignalGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace cindermill::hostkit {

namespace {

struct KindName {
    SignalKind kind;
    std::string_view name;
};

constexpr std::array kKindNames{
    KindName{SignalKind::kSine, "sine"},   KindName{SignalKind::kNoise, "noise"},
    KindName{SignalKind::kSweep, "sweep"}, KindName{SignalKind::kImpulse, "impulse"},
    KindName{SignalKind::kPluck, "pluck"}, KindName{SignalKind::kPink, "pink"},
    KindName{SignalKind::kDrums, "drums"},
};

// The pluck melody (Hz): a minor pentatonic figure over two octaves, one note every half second.
constexpr std::array kPluckNotes{110.0, 164.81, 220.0, 261.63, 329.63, 293.66, 220.0, 196.0};
constexpr double kPluckNoteSeconds = 0.5;
// Must stay below the lowest note, since the delay lines are sized from it. At 48000 Hz a line
// gets 482 slots, and the 110 Hz note needs 436.
constexpr double kPluckLowest = 100.0;
// The right channel is tuned a little higher, so that the two channels differ.
constexpr double kPluckDetune = 1.004;
// Pink noise is scaled so that its RMS lies this far below the level; its peaks then come near it.
constexpr double kPinkHeadroomDb = 13.0;
// The drum pattern: 120 beats per minute, a kick on beats 1 and 3, a snare on 2 and 4, a closed
// hi-hat on every eighth note.
constexpr double kDrumBeatSeconds = 0.5;

} // namespace

std::optional<SignalKind> SignalKindFromName(std::string_view name) {
    for (const KindName& entry : kKindNames) {
        if (entry.name == name) {
            return entry.kind;
        }
    }
    return std::nullopt;
}

std::string_view SignalKindName(SignalKind kind) {
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind) {
            return entry.name;
        }
    }
    return "signal";
}

std::string CheckSignalSettings(const SignalSettings& settings) {
    using L = SignalLimits;
    // The range tests are written as a negated "inside" so that NaN, for which every comparison is
    // false, is refused too. The rate comes first because the length and frequency limits below
    // are computed from it.
    if (!(settings.sampleRate >= L::kMinRate && settings.sampleRate <= L::kMaxRate)) {
        return "sample rate must be between 8000 and 384000 Hz";
    }
    if (settings.sampleRate != std::floor(settings.sampleRate)) {
        return "sample rate must be a whole number of Hz";
    }
    if (settings.channels < 1 || settings.channels > L::kMaxChannels) {
        return "a generated signal has 1 or 2 channels";
    }
    if (settings.frames < 1 || static_cast<double>(settings.frames) > L::kMaxSeconds * settings.sampleRate) {
        return "length must be at least one frame and at most an hour";
    }
    if (!(settings.levelDb >= L::kMinLevelDb && settings.levelDb <= L::kMaxLevelDb)) {
        return "level must be between -120 and 0 dBFS";
    }
    const double nyquist = settings.sampleRate / 2.0;
    if (settings.kind == SignalKind::kSine && !(settings.frequency > 0.0 && settings.frequency < nyquist)) {
        return "sine frequency must be above 0 Hz and below half the sample rate";
    }
    if (settings.kind == SignalKind::kSweep &&
        !(settings.sweepFrom > 0.0 && settings.sweepTo > 0.0 && settings.sweepFrom <= nyquist &&
          settings.sweepTo <= nyquist)) {
        return "sweep frequencies must be above 0 Hz and at most half the sample rate";
    }
    // A negative impulseFrame passes here, because the constructor replaces it with the middle
    // frame.
    if (settings.kind == SignalKind::kImpulse && settings.impulseFrame >= settings.frames) {
        return "the impulse must lie inside the signal";
    }
    return {};
}

SignalGenerator::SignalGenerator(const SignalSettings& settings)
    : mSettings(settings), mAmplitude(std::pow(10.0, settings.levelDb / 20.0)),
      mImpulseFrame(settings.impulseFrame >= 0 ? settings.impulseFrame : settings.frames / 2),
      mNoiseState(0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(settings.seed) * 0xD1B54A32D192ED03ull)) {
    if (mSettings.kind == SignalKind::kSweep) {
        // The natural logarithm of the frequency ratio, about 6.91 for 20 to 20000 Hz. It is zero
        // when both ends are equal, which Read handles separately, and negative for a falling
        // sweep.
        mSweepRate = std::log(mSettings.sweepTo / mSettings.sweepFrom);
    }
    if (mSettings.kind == SignalKind::kPluck) {
        const auto longest = static_cast<std::size_t>(mSettings.sampleRate / kPluckLowest) + 2;
        for (PluckString& string : mStrings) {
            string.line.assign(longest, 0.0);
        }
        // 24000 frames at 48000 Hz. The minimum of 1 keeps the remainder in Read from dividing by
        // zero.
        mNoteLength = std::max<int64_t>(1, std::llround(kPluckNoteSeconds * mSettings.sampleRate));
    }
}

std::string SignalGenerator::Describe() const {
    return "generated " + std::string(SignalKindName(mSettings.kind));
}

double SignalGenerator::NextNoise() noexcept {
    // xorshift64*: fast, and the same sequence on every machine.
    mNoiseState ^= mNoiseState >> 12;
    mNoiseState ^= mNoiseState << 25;
    mNoiseState ^= mNoiseState >> 27;
    const uint64_t bits = (mNoiseState * 0x2545F4914F6CDD1Dull) >> 11; // 53 bits
    // 53 bits fit a double exactly. Dividing by 2^52 gives 0 up to just below 2, so the result
    // lies in [-1, 1); bits = 2^52 gives 0.
    return static_cast<double>(bits) * (2.0 / 9007199254740992.0) - 1.0;
}

// Plucks the strings by filling each channel's loop with fresh noise; the loop's length sets the
// pitch. At 48000 Hz the first note takes 436 samples on the left and, detuned to 110.44 Hz, 435
// on the right. The melody starts over after its last note.
void SignalGenerator::StartNote(int64_t noteIndex) noexcept {
    const double pitch = kPluckNotes[static_cast<std::size_t>(noteIndex) % kPluckNotes.size()];
    for (int channel = 0; channel < mSettings.channels; ++channel) {
        PluckString& string = mStrings[channel];
        const double frequency = channel == 0 ? pitch : pitch * kPluckDetune;
        // At least two slots, so that a sample has a neighbour to be averaged with, and never more
        // than the line holds.
        string.length = std::clamp<std::size_t>(
            static_cast<std::size_t>(std::lround(mSettings.sampleRate / frequency)), 2, string.line.size());
        string.index = 0;
        for (std::size_t i = 0; i < string.length; ++i) {
            string.line[i] = mAmplitude * NextNoise();
        }
    }
}

double SignalGenerator::NextPluckSample(int channel) noexcept {
    // Karplus-Strong: the string's delay line is averaged with its neighbour on each pass.
    PluckString& string = mStrings[channel];
    const std::size_t next = string.index + 1 == string.length ? 0 : string.index + 1;
    const double out = string.line[string.index];
    // The value goes out before its slot is rewritten for the next pass. Averaging dulls the high
    // frequencies first, and the damping factor makes the whole note fade.
    string.line[string.index] = string.damping * 0.5 * (out + string.line[next]);
    string.index = next;
    return out;
}

double SignalGenerator::NextPinkSample(int channel) noexcept {
    // A sum of one-pole low-passes of white noise whose poles are spread over the audio band: within
    // about 0.05 dB of a -3 dB per octave slope from 10 Hz to 20 kHz at 44.1 kHz.
    double* b = mPink[channel];
    const double white = NextNoise();
    b[0] = 0.99886 * b[0] + white * 0.0555179;
    b[1] = 0.99332 * b[1] + white * 0.0750759;
    b[2] = 0.96900 * b[2] + white * 0.1538520;
    b[3] = 0.86650 * b[3] + white * 0.3104856;
    b[4] = 0.55000 * b[4] + white * 0.5329522;
    b[5] = -0.7616 * b[5] - white * 0.0168980;
    const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
    // Stored after the sum on purpose: b[6] contributes the previous sample's white noise, a delay
    // of one sample.
    b[6] = white * 0.115926;
    // The sum's RMS for uniform white noise in [-1, 1] is about 1.76; scaled to kPinkHeadroomDb below 1.
    static const double kScale = std::pow(10.0, -kPinkHeadroomDb / 20.0) / 1.76;
    // kScale is about 0.127. At a level of -6 dB the RMS comes out near -19 dBFS; peaks are not
    // limited, only made unlikely to go far.
    return mAmplitude * kScale * pink;
}

void SignalGenerator::NextDrumFrame(int64_t n, double* frame) noexcept {
    const double rate = mSettings.sampleRate;
    // 24000 frames at 48000 Hz, with 12000 to an eighth. The minimum of 2 keeps eighthLength from
    // becoming zero, as it is a divisor below.
    const auto beatLength = std::max<int64_t>(2, std::llround(kDrumBeatSeconds * rate));
    const int64_t eighthLength = beatLength / 2;
    const int64_t beat = n / beatLength;
    const double sinceBeat = static_cast<double>(n % beatLength) / rate;
    const double sinceEighth = static_cast<double>(n % eighthLength) / rate;
    double centre = 0.0;
    if (beat % 2 == 0) {
        // Kick: a sine falling from 150 to 50 Hz, decaying over a quarter of a second.
        if (n % beatLength == 0) {
            mKickPhase = 0.0;
        }
        const double frequency = 50.0 + 100.0 * std::exp(-sinceBeat / 0.03);
        // The phase is summed step by step because the frequency changes with every sample;
        // multiplying the current frequency by the elapsed time would give a different pitch
        // curve.
        mKickPhase += 2.0 * std::numbers::pi * frequency / rate;
        centre = std::sin(mKickPhase) * std::exp(-sinceBeat / 0.25);
    } else {
        // Snare: a noise burst over a 190 Hz body.
        centre = 0.45 * NextNoise() * std::exp(-sinceBeat / 0.12) +
                 0.35 * std::sin(2.0 * std::numbers::pi * 190.0 * sinceBeat) * std::exp(-sinceBeat / 0.08);
    }
    // The hat: differenced noise (bright), short, a little to each side.
    const double hat = std::exp(-sinceEighth / 0.02);
    for (int c = 0; c < mSettings.channels; ++c) {
        // Each channel makes its own draws, so the hat differs between the sides while the kick
        // and snare in centre are the same on both.
        const double bright = 0.5 * (NextNoise() - NextNoise());
        const double side = mSettings.channels == 2 ? (c == 0 ? 0.25 : 0.15) : 0.2;
        // The factor 0.8 keeps the peak within the level: centre stays within 1 and the hat within
        // 0.25, and 0.8 * 1.25 = 1.
        frame[c] = mAmplitude * 0.8 * (centre + side * bright * hat);
    }
}

// Returns fewer frames than asked for at the end, then 0. A signal of 48000 frames read in blocks
// of 512 gives 93 full blocks, one of 384, then 0. frames must not be negative, since std::clamp
// needs its upper bound to be at least the lower one.
int64_t SignalGenerator::Read(double* interleaved, int64_t frames, std::string& /*error*/) {
    const int64_t count = std::clamp<int64_t>(mSettings.frames - mPosition, 0, frames);
    const int channels = mSettings.channels;
    const double rate = mSettings.sampleRate;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t n = mPosition + i;
        double* frame = interleaved + i * channels;
        switch (mSettings.kind) {
        case SignalKind::kSine: {
            const double value = mAmplitude * std::sin(2.0 * std::numbers::pi * mSettings.frequency *
                                                       static_cast<double>(n) / rate);
            std::fill(frame, frame + channels, value);
            break;
        }
        case SignalKind::kNoise:
            for (int c = 0; c < channels; ++c) {
                frame[c] = mAmplitude * NextNoise();
            }
            break;
        case SignalKind::kSweep: {
            const double seconds = static_cast<double>(mSettings.frames) / rate;
            const double t = static_cast<double>(n) / rate;
            double phase = 2.0 * std::numbers::pi * mSettings.sweepFrom * t;
            if (mSweepRate != 0.0) {
                // The integral of a frequency that grows exponentially from sweepFrom to sweepTo
                // over the signal's length; from 20 to 20000 Hz it passes about 632 Hz halfway.
                // std::expm1 stays accurate for the tiny exponents near the start. Equal ends keep
                // the plain sine phase above, as this formula would divide by zero.
                phase = 2.0 * std::numbers::pi * mSettings.sweepFrom * seconds / mSweepRate *
                        std::expm1(t / seconds * mSweepRate);
            }
            std::fill(frame, frame + channels, mAmplitude * std::sin(phase));
            break;
        }
        case SignalKind::kImpulse:
            std::fill(frame, frame + channels, n == mImpulseFrame ? mAmplitude : 0.0);
            break;
        case SignalKind::kPluck:
            // Tested on the absolute frame number, so notes start in the right place wherever a
            // block begins. Frame 0 starts the first note, which sets the string lengths before
            // any sample is taken.
            if (n % mNoteLength == 0) {
                StartNote(n / mNoteLength);
            }
            for (int c = 0; c < channels; ++c) {
                frame[c] = NextPluckSample(c);
            }
            break;
        case SignalKind::kPink:
            for (int c = 0; c < channels; ++c) {
                frame[c] = NextPinkSample(c);
            }
            break;
        case SignalKind::kDrums:
            NextDrumFrame(n, frame);
            break;
        }
    }
    // Advanced only after the loop, because n is computed from the position at the start of the
    // call.
    mPosition += count;
    return count;
}

} // namespace cindermill::hostkit
