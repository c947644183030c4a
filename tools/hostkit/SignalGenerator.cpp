/*
 * Renders a test signal in successive blocks from settings that have passed CheckSignalSettings.
 * The constructor derives amplitude, impulse frame, sweep exponent and string buffers once, and
 * Read then computes each frame from the running position. Sine, sweep and impulse depend on the
 * frame number alone, while noise and pluck also advance shared random state, so their frames must
 * be produced in order. The block sizes a caller picks do not change the signal.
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

// Searched in both directions, by name and by kind. A kind without an entry here cannot be
// selected by name and is described as "signal".
constexpr std::array kKindNames{
    KindName{SignalKind::kSine, "sine"},   KindName{SignalKind::kNoise, "noise"},
    KindName{SignalKind::kSweep, "sweep"}, KindName{SignalKind::kImpulse, "impulse"},
    KindName{SignalKind::kPluck, "pluck"},
};

// The pluck melody (Hz): a minor pentatonic figure over two octaves, one note every half second.
constexpr std::array kPluckNotes{110.0, 164.81, 220.0, 261.63, 329.63, 293.66, 220.0, 196.0};
constexpr double kPluckNoteSeconds = 0.5;
// Sizes the delay lines, so it must stay below the lowest note; otherwise StartNote would clamp
// the period and raise the pitch.
constexpr double kPluckLowest = 100.0;
// The right channel is tuned a little higher, so that the two channels differ.
constexpr double kPluckDetune = 1.004;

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
    // The negated range test also rejects NaN, which fails both comparisons.
    if (!(settings.sampleRate >= L::kMinRate && settings.sampleRate <= L::kMaxRate)) {
        return "sample rate must be between 8000 and 384000 Hz";
    }
    if (settings.sampleRate != std::floor(settings.sampleRate)) {
        return "sample rate must be a whole number of Hz";
    }
    if (settings.channels < 1 || settings.channels > L::kMaxChannels) {
        return "a generated signal has 1 or 2 channels";
    }
    // Relies on the rate having been checked above. At 48000 Hz the limit is 172800000 frames.
    if (settings.frames < 1 || static_cast<double>(settings.frames) > L::kMaxSeconds * settings.sampleRate) {
        return "length must be at least one frame and at most an hour";
    }
    if (!(settings.levelDb >= L::kMinLevelDb && settings.levelDb <= L::kMaxLevelDb)) {
        return "level must be between -120 and 0 dBFS";
    }
    const double nyquist = settings.sampleRate / 2.0;
    // Exactly half the rate is excluded because sin(pi * n) is zero at every frame n.
    if (settings.kind == SignalKind::kSine && !(settings.frequency > 0.0 && settings.frequency < nyquist)) {
        return "sine frequency must be above 0 Hz and below half the sample rate";
    }
    if (settings.kind == SignalKind::kSweep &&
        !(settings.sweepFrom > 0.0 && settings.sweepTo > 0.0 && settings.sweepFrom <= nyquist &&
          settings.sweepTo <= nyquist)) {
        return "sweep frequencies must be above 0 Hz and at most half the sample rate";
    }
    // A negative impulseFrame passes here, as the constructor replaces it with frames / 2.
    if (settings.kind == SignalKind::kImpulse && settings.impulseFrame >= settings.frames) {
        return "the impulse must lie inside the signal";
    }
    return {};
}

// A level of -6 dB gives an amplitude of about 0.501. The XOR constant keeps seed 0 usable, since
// an xorshift state of zero would stay zero forever.
SignalGenerator::SignalGenerator(const SignalSettings& settings)
    : mSettings(settings), mAmplitude(std::pow(10.0, settings.levelDb / 20.0)),
      mImpulseFrame(settings.impulseFrame >= 0 ? settings.impulseFrame : settings.frames / 2),
      mNoiseState(0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(settings.seed) * 0xD1B54A32D192ED03ull)) {
    if (mSettings.kind == SignalKind::kSweep) {
        // For 20 to 20000 Hz this is ln(1000), about 6.91; a falling sweep gives a negative value
        // and equal ends give zero, which Read handles separately.
        mSweepRate = std::log(mSettings.sweepTo / mSettings.sweepFrom);
    }
    if (mSettings.kind == SignalKind::kPluck) {
        // At 48000 Hz this is 482 samples, enough for the 436 that 110 Hz needs. Allocating here
        // lets the noexcept StartNote refill the lines without allocating.
        const auto longest = static_cast<std::size_t>(mSettings.sampleRate / kPluckLowest) + 2;
        for (PluckString& string : mStrings) {
            string.line.assign(longest, 0.0);
        }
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
    // Maps the 53-bit integer, which a double holds exactly, onto -1 inclusive to 1 exclusive.
    return static_cast<double>(bits) * (2.0 / 9007199254740992.0) - 1.0;
}

void SignalGenerator::StartNote(int64_t noteIndex) noexcept {
    const double pitch = kPluckNotes[static_cast<std::size_t>(noteIndex) % kPluckNotes.size()];
    for (int channel = 0; channel < mSettings.channels; ++channel) {
        PluckString& string = mStrings[channel];
        const double frequency = channel == 0 ? pitch : pitch * kPluckDetune;
        // The period is rounded to whole samples, so the pitch is approximate: at 48000 Hz, 110 Hz
        // gives 436 samples on the left and 435 on the right.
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
    // Wraps at the current note's period, not at the buffer size, which is usually larger.
    const std::size_t next = string.index + 1 == string.length ? 0 : string.index + 1;
    const double out = string.line[string.index];
    // The new value is heard one period later, so the tone dulls and decays with each pass. The
    // old sample was saved in out before being overwritten.
    string.line[string.index] = string.damping * 0.5 * (out + string.line[next]);
    string.index = next;
    return out;
}

int64_t SignalGenerator::Read(double* interleaved, int64_t frames, std::string& /*error*/) {
    // With 100 frames left, a request for 512 yields 100 and the next one 0, which marks the end.
    // frames must not be negative, or the clamp bounds would be reversed.
    const int64_t count = std::clamp<int64_t>(mSettings.frames - mPosition, 0, frames);
    const int channels = mSettings.channels;
    const double rate = mSettings.sampleRate;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t n = mPosition + i;
        double* frame = interleaved + i * channels;
        switch (mSettings.kind) {
        case SignalKind::kSine: {
            // The phase comes from the frame number rather than a running sum, so rounding errors
            // do not build up.
            const double value = mAmplitude * std::sin(2.0 * std::numbers::pi * mSettings.frequency *
                                                       static_cast<double>(n) / rate);
            std::fill(frame, frame + channels, value);
            break;
        }
        case SignalKind::kNoise:
            for (int c = 0; c < channels; ++c) {
                // Each channel draws its own value, so the channel count also affects the
                // sequence.
                frame[c] = mAmplitude * NextNoise();
            }
            break;
        case SignalKind::kSweep: {
            const double seconds = static_cast<double>(mSettings.frames) / rate;
            const double t = static_cast<double>(n) / rate;
            double phase = 2.0 * std::numbers::pi * mSettings.sweepFrom * t;
            // Equal end frequencies keep the linear phase above, avoiding a division by zero.
            // Otherwise this is the integral of a frequency growing exponentially: 20 to 20000 Hz
            // passes about 632 Hz halfway.
            if (mSweepRate != 0.0) {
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
            // Frame 0 meets this condition, so the strings are filled before their first sample is
            // taken.
            if (n % mNoteLength == 0) {
                StartNote(n / mNoteLength);
            }
            for (int c = 0; c < channels; ++c) {
                frame[c] = NextPluckSample(c);
            }
            break;
        }
    }
    mPosition += count;
    return count;
}

} // namespace cindermill::hostkit
