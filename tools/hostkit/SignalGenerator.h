#pragma once
// Test signals generated on the fly, as an input for the renderer and the benchmark: a sine, white
// noise, pink noise, an exponential sine sweep, a single impulse, a sequence of plucked-string notes,
// and a drum pattern.

#include "tools/hostkit/AudioSource.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace cindermill::hostkit {

enum class SignalKind { kSine, kNoise, kSweep, kImpulse, kPluck, kPink, kDrums };

/// "sine", "noise", "sweep", "impulse", "pluck", "pink", "drums".
[[nodiscard]] std::optional<SignalKind> SignalKindFromName(std::string_view name);
[[nodiscard]] std::string_view SignalKindName(SignalKind kind);

struct SignalSettings {
    SignalKind kind = SignalKind::kSine;
    double sampleRate = 48000.0;
    int channels = 2;
    int64_t frames = 48000;
    /// Peak level in dBFS.
    double levelDb = -6.0;
    /// Sine frequency in Hz.
    double frequency = 1000.0;
    /// Sweep start and end frequencies in Hz.
    double sweepFrom = 20.0;
    double sweepTo = 20000.0;
    /// Frame of the impulse; negative: the middle of the signal.
    int64_t impulseFrame = -1;
    /// Seed of the noise and of the pluck excitation (the same seed gives the same signal).
    uint32_t seed = 1;
};

/// Limits of the generator's settings; Check reports the first one a settings breaks.
struct SignalLimits {
    static constexpr double kMinRate = 8000.0;
    static constexpr double kMaxRate = 384000.0;
    static constexpr int kMaxChannels = 2;
    static constexpr double kMinLevelDb = -120.0;
    static constexpr double kMaxLevelDb = 0.0;
    static constexpr double kMaxSeconds = 3600.0;
};

/// Empty when settings can be generated, otherwise the reason.
[[nodiscard]] std::string CheckSignalSettings(const SignalSettings& settings);

class SignalGenerator final : public AudioSource {
public:
    /// settings must pass CheckSignalSettings.
    explicit SignalGenerator(const SignalSettings& settings);

    [[nodiscard]] int Channels() const override { return mSettings.channels; }
    [[nodiscard]] double SampleRate() const override { return mSettings.sampleRate; }
    [[nodiscard]] int64_t Frames() const override { return mSettings.frames; }
    int64_t Read(double* interleaved, int64_t frames, std::string& error) override;
    [[nodiscard]] std::string Describe() const override;

    /// The frame at which the impulse sits (impulse signals).
    [[nodiscard]] int64_t ImpulseFrame() const { return mImpulseFrame; }

private:
    double NextNoise() noexcept;
    double NextPluckSample(int channel) noexcept;
    void StartNote(int64_t noteIndex) noexcept;

    SignalSettings mSettings;
    double mAmplitude = 0.0;
    int64_t mPosition = 0;
    int64_t mImpulseFrame = 0;
    uint64_t mNoiseState = 0;
    double mSweepRate = 0.0;

    // Plucked strings: one delay line per channel, restarted at every note.
    double NextPinkSample(int channel) noexcept;
    void NextDrumFrame(int64_t n, double* frame) noexcept;

    struct PluckString {
        std::vector<double> line;
        std::size_t length = 0;
        std::size_t index = 0;
        double damping = 0.996;
    };
    PluckString mStrings[SignalLimits::kMaxChannels];
    int64_t mNoteLength = 0;

    // Pink noise: white noise through a bank of one-pole filters, one bank per channel.
    double mPink[SignalLimits::kMaxChannels][7] = {};
    // Drums: the phase of the kick's falling sine, restarted at every kick.
    double mKickPhase = 0.0;
};

} // namespace cindermill::hostkit
