// The audio side of the meters: what a block of samples leaves in the peak, the RMS level and the clip
// flag, and how they fall in silence.
#include "effect/dsp/LevelMeter.h"

#include "effect/dsp/TransferCurve.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace cindermill::dsp {
namespace {

constexpr double kRate = 48000.0;

// Feeds seconds of the signal (the same on both channels) in blocks of 512.
template <typename Signal>
void Feed(LevelMeter& meter, double seconds, Signal signal, long& sampleIndex) {
    // Both channel pointers lead to this one buffer, so it must keep its size and place while the
    // blocks are fed.
    std::vector<double> block(512);
    const double* channels[2] = {block.data(), block.data()};
    for (long left = static_cast<long>(seconds * kRate); left > 0; left -= 512) {
        const int frames = left < 512 ? static_cast<int>(left) : 512;
        for (int i = 0; i < frames; ++i) {
            // The index belongs to the caller and runs on from call to call, so a signal that goes
            // by position keeps its phase over block edges and over several calls.
            block[static_cast<std::size_t>(i)] = signal(sampleIndex++);
        }
        meter.Process(channels, 2, frames);
    }
}

// Zero gives minus infinity here, which is why the checks for full silence compare the raw levels
// instead.
double Db(double amplitude) {
    return 20.0 * std::log10(amplitude);
}

TEST(LevelMeterTest, ASineGivesItsPeakAndRmsAndSilenceLetsThemFall) {
    LevelMeter meter;
    meter.Prepare(kRate);
    long n = 0;
    const double amplitude = std::pow(10.0, -6.0 / 20.0);
    // At 1000 Hz and 48 kHz a period is exactly 48 samples, so sample 12 falls on the crest and
    // the peak can be compared without an error from sampling.
    const auto sine = [amplitude](long i) {
        return amplitude * std::sin(2.0 * 3.14159265358979323846 * 1000.0 * i / kRate);
    };
    // Three seconds are ten time constants of 0.3 s. What is missing from the settled power is
    // then about e^-10, or 0.0002 dB, well inside the tolerance of 0.01 dB.
    Feed(meter, 3.0, sine, n);
    for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(Db(meter.Peak(c)), -6.0, 0.01) << c;
        EXPECT_NEAR(Db(meter.Rms(c)), -6.0 - 3.0103, 0.01) << c;
    }
    EXPECT_FALSE(meter.Clipped());

    // One second of silence: the peak is 20 dB lower, the power 1 / 0.3 time constants down.
    Feed(
        meter, 1.0, [](long) { return 0.0; }, n);
    EXPECT_NEAR(Db(meter.Peak(0)), -26.0, 0.2);
    // A time constant takes 10 * log10(e) = 4.34 dB off the power, so one second takes 14.5 dB and
    // the level expected is about -23.5 dB.
    EXPECT_NEAR(Db(meter.Rms(0)), -6.0 - 3.0103 - 10.0 * std::log10(std::exp(1.0)) / 0.3, 0.2);
    Feed(
        meter, 10.0, [](long) { return 0.0; }, n);
    // The fall alone would not reach zero: 11 seconds at 20 dB each leave the peak near -226 dB,
    // about 5e-12. The exact comparison therefore needs a floor below which the meter drops the
    // level to zero.
    EXPECT_EQ(meter.Peak(0), 0.0) << "silence ends at zero, not in denormals";
    EXPECT_EQ(meter.Rms(0), 0.0);
}

TEST(LevelMeterTest, ASampleAboveFullScaleFlagsTheSideForHalfASecond) {
    struct Case {
        const char* name;
        double sample;
        bool clips;
    };
    // The threshold is strict and goes by magnitude: 1.0 passes, 1.0116 and -1.0116 do not. NaN
    // needs its own case because every ordered comparison with it is false, so a plain "greater
    // than 1" would miss it.
    const Case cases[] = {
        {"+0.1 dBFS", std::pow(10.0, 0.1 / 20.0), true},
        {"full scale itself", 1.0, false},
        {"-0.1 dBFS", std::pow(10.0, -0.1 / 20.0), false},
        {"negative +0.1 dBFS", -std::pow(10.0, 0.1 / 20.0), true},
        {"infinite", std::numeric_limits<double>::infinity(), true},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), true},
    };
    for (const Case& c : cases) {
        LevelMeter meter;
        meter.Prepare(kRate);
        long n = 0;
        Feed(
            meter, 0.01, [&c](long i) { return i == 100 ? c.sample : 0.25; }, n);
        EXPECT_EQ(meter.Clipped(), c.clips) << c.name;
        // A NaN or an infinity let into a running mean would never leave it, so the odd sample
        // must raise the flag without entering the levels.
        EXPECT_TRUE(std::isfinite(meter.Rms(0))) << c.name;
        EXPECT_TRUE(std::isfinite(meter.Peak(0))) << c.name;
        // The odd sample sits at index 100 and 22080 samples have now been fed, so 21979 have
        // followed it, fewer than the 24000 of half a second. The next 4800 take the count past
        // that.
        Feed(
            meter, 0.45, [](long) { return 0.25; }, n);
        EXPECT_EQ(meter.Clipped(), c.clips) << c.name << ": still held";
        Feed(
            meter, 0.1, [](long) { return 0.25; }, n);
        EXPECT_FALSE(meter.Clipped()) << c.name << ": released after half a second";
    }
}

// A rate no engine takes (a host may send anything) meters as 48 kHz: the clip hold stays a count of
// samples that fits, and the levels stay finite.
TEST(LevelMeterTest, ARateOutsideTheEnginesRangeMetersAsFortyEightKilohertz) {
    for (const double rate : {4e199, -1.0, 0.0, 0.5, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()}) {
        LevelMeter meter;
        meter.Prepare(rate);
        // Only the first sample is 2.0 and the other 63 are zero, so one sample over full scale
        // has to be enough to raise the flag.
        const double block[64] = {2.0};
        const double* channels[] = {block, block};
        meter.Process(channels, 2, 64);
        EXPECT_TRUE(meter.Clipped()) << rate;
        EXPECT_TRUE(std::isfinite(meter.Peak(0)) && std::isfinite(meter.Rms(0))) << rate;
        const double silence[64] = {};
        const double* quiet[] = {silence, silence};
        // 750 blocks of 64 are 48000 samples, twice the hold at 48 kHz.
        for (int i = 0; i < 48000 / 64; ++i) {
            meter.Process(quiet, 2, 64);
        }
        EXPECT_FALSE(meter.Clipped()) << rate << ": released within a second at 48 kHz";
    }
}

TEST(LevelMeterTest, ThePublicationHandsTheLevelsOver) {
    LevelMeter input;
    LevelMeter output;
    input.Prepare(kRate);
    output.Prepare(kRate);
    long n = 0;
    // The length matters: 23989 samples follow the 1.5 at index 10, just under the 24000 of the
    // hold, so the flag is still up when the levels are published.
    Feed(
        input, 0.5, [](long i) { return i == 10 ? 1.5 : 0.5; }, n);
    Feed(
        output, 0.5, [](long) { return 0.25; }, n);
    LevelPublication publication;
    publication.Publish(input, output);
    LevelPublication::Side in;
    LevelPublication::Side out;
    publication.Read(in, out);
    // The publication carries floats, so the meter's doubles are narrowed before the comparison.
    // The two meters were fed different levels, so a mix-up of input and output would show.
    EXPECT_FLOAT_EQ(in.peak[1], static_cast<float>(input.Peak(1)));
    EXPECT_FLOAT_EQ(out.rms[0], static_cast<float>(output.Rms(0)));
    EXPECT_TRUE(in.clipped);
    EXPECT_FALSE(out.clipped);
    publication.Clear();
    publication.Read(in, out);
    EXPECT_EQ(in.peak[0], 0.0f);
    EXPECT_FALSE(in.clipped);
}

TEST(TransferCurveTest, NoSaturationIsTheLineOfTheInputGainAndEachModeSaysWhatItDrives) {
    for (const SaturationMode mode :
         {SaturationMode::kA, SaturationMode::kB, SaturationMode::kC, SaturationMode::kD}) {
        for (const double x : {-1.0, -0.3, 0.0, 0.5, 1.0}) {
            EXPECT_DOUBLE_EQ(DisplayTransfer(mode, 0.0, 0.0, x), x);
            // 6 dB is a factor of 1.995, so even an input of 1.0 stays under the limit of 4
            // checked below and the line is not cut short.
            EXPECT_NEAR(DisplayTransfer(mode, 0.0, 6.0, x), x * std::pow(10.0, 6.0 / 20.0), 1e-9);
        }
        // Saturation bends it away from the line for a loud input, and the limit holds at any gain.
        EXPECT_GT(std::fabs(DisplayTransfer(mode, 5.0, 0.0, 0.9) - 0.9), 0.01);
        // 24 dB alone would lift 1.0 to about 15.8, so the bound is met only if the curve itself
        // is limited.
        EXPECT_LE(std::fabs(DisplayTransfer(mode, 100.0, 24.0, 1.0)), 4.0);
    }
    struct Case {
        SaturationMode mode;
        const char* text;
    };
    for (const Case& c :
         {Case{SaturationMode::kA, "lows < 170 Hz"}, Case{SaturationMode::kB, "highs > 2 kHz"},
          Case{SaturationMode::kC, "highs > 4 kHz"}, Case{SaturationMode::kD, "lows < 150 Hz"}}) {
        // This has to stay an array, because sizeof passes its full 24 bytes as the room for the
        // text and its terminator.
        char text[24];
        DescribeMode(c.mode, text, sizeof(text));
        EXPECT_STREQ(text, c.text);
    }
}

} // namespace
} // namespace cindermill::dsp
