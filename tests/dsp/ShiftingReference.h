/*
 * Turns one stereo host sample into one output sample per call of ReferenceChain::Frame, working
 * through filters, band split, shapers, limiter, decimator, delay and fades in a fixed order.
 * Filter histories, ramps and counters live in the structs between calls, so frames must be fed in
 * sequence. Configure comes first, then Redesign, then SetMode, because the later steps derive
 * their values from factor and sampleRate. The tests compare results bit for bit, so even the
 * grouping of a multiplication or the order of a sum matters.
 */
#pragma once

// Plain, obviously-correct versions of the polyphase filters and of the whole processing
// chain: shifted delay lines (s[0] newest), one history per interpolator phase, one scalar
// band shaper call at a time. The optimised code is compared against these.

#include "effect/dsp/BandShaper.h"
#include "effect/dsp/FastExp.h"
#include "effect/dsp/FirDesign.h"
#include "effect/dsp/NumericBits.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace cindermill::dsp::test {

// One FIR filter dealt out over rows, each with its own history. The interpolator feeds the same
// sample to every row, while the decimator feeds successive samples to successive rows and the
// caller adds up the results.
struct ShiftingBranches {
    int factor = 1;
    int taps = 0;
    std::vector<std::vector<double>> coefficients; // [phase][tap]
    std::vector<std::vector<double>> lines;        // [phase][tap]

    // With timeOrder the prototype's phase p goes to row l - 1 - p.
    void Design(int l, double cutoff, int requestedLength, int window, double parameter,
                bool timeOrder = false) {
        factor = l;
        // The length is limited first and then rounded up to a multiple of l: 25 at a factor of 2
        // becomes 26, giving 13 taps per row.
        int n = std::max(8, std::min(1016, requestedLength));
        while (n % l != 0) {
            ++n;
        }
        taps = n / l;
        std::vector<double> prototype(static_cast<std::size_t>(n));
        DesignLowpassFir(prototype.data(), n, window, std::max(0.0, std::min(0.5, cutoff)), parameter);
        coefficients.assign(static_cast<std::size_t>(l), std::vector<double>(static_cast<std::size_t>(taps)));
        // Tap i lands in row i % l, column i / l. With l = 8, tap 10 goes to row 2, column 1, or
        // to row 5 when timeOrder is set.
        for (int i = 0; i < n; ++i) {
            coefficients[static_cast<std::size_t>(timeOrder ? l - 1 - i % l : i % l)]
                        [static_cast<std::size_t>(i / l)] = prototype[static_cast<std::size_t>(i)];
        }
        // History is cleared only when the number of rows changes, so a redesign at the same
        // factor carries on with the samples already held.
        if (lines.size() != static_cast<std::size_t>(l)) {
            lines.assign(static_cast<std::size_t>(l), std::vector<double>(128, 0.0));
        }
    }

    double Filter(int phase, double x) {
        auto& s = lines[static_cast<std::size_t>(phase)];
        const auto& h = coefficients[static_cast<std::size_t>(phase)];
        s[0] = x;
        double sum = 0.0;
        for (int k = 0; k < taps; ++k) {
            sum += h[static_cast<std::size_t>(k)] * s[static_cast<std::size_t>(k)];
        }
        // Shifting from the old end reads each value before it is overwritten. The newest sample
        // stays in s[0] as well, until the next call replaces it.
        for (int k = taps - 1; k >= 1; --k) {
            s[static_cast<std::size_t>(k)] = s[static_cast<std::size_t>(k - 1)];
        }
        return sum;
    }
};

// A setting that goes to a new value along a straight line of `length` samples, ending exactly on it.
struct ReferenceRamp {
    double value = 0.0, target = 0.0, step = 0.0;
    int remaining = 0;

    void Set(double to, int length) {
        // Compared with target and not value, so repeating a request during a ramp does not
        // restart it.
        if (to == target) {
            return;
        }
        target = to;
        remaining = length;
        step = (to - value) / length;
    }
    void Settle() {
        value = target;
        remaining = 0;
    }
    double Next() {
        if (remaining > 0) {
            --remaining;
            // The last step assigns target itself, so rounding gathered from the additions cannot
            // remain.
            value = remaining == 0 ? target : value + step;
        }
        return value;
    }
    // Moves on by n samples at once (n at most remaining).
    double Skip(int n) {
        remaining -= n;
        // Worked back from the target instead of adding step n times, which would round
        // differently. From 0 to 1 in 441 samples, Skip(1) leaves 440 and gives 1 - 440/441.
        value = remaining == 0 ? target : target - step * remaining;
        return value;
    }
};

// The whole chain, one channel pair, written straight from its description.
struct ReferenceChain {
    // Oversampled steps per host frame, and the latency of both paths.
    int factor = 4;
    int latency = 512;

    ShiftingBranches up[2], down[2];
    double phaseOutputs[2][8] = {};
    int readIndex[2] = {};
    int phaseCounter[2] = {};
    double accumulator[2] = {};
    // With these starting values the low band is the whole sample and the high band is zero, until
    // SetMode sets a crossover.
    double splitIn = 1.0, splitFeedback = 0.0, splitState[2] = {};
    // In order: low left, low right, high left, high right.
    BandShaper shapers[4];
    std::vector<double> compensation[2], bypassLine[2];
    double inGain = 1.0, outGain = 1.0, amount = 0.0;
    // Once the chain has run, the input gain and the amount ramp to new values over 10 ms; the amount
    // is held for pieces of 8 frames, counted from the end of its ramp.
    ReferenceRamp inGainRamp, amountRamp;
    double amountNow = 0.0;
    int amountPieceLeft = 0;
    bool bypass = false;
    double lowScale = 1.0, highScale = 1.0, crossover = 20.0, envelopeTime = 1.0;
    double lowGain = 1.0, highGain = 1.0, makeUp = 1.0;
    int curveCode = 0;
    double sampleRate = 44100.0;
    bool fading = true;
    long long fadeCounter = 0;
    double fadeSeconds = 0.1;
    // The bypass crossfade: the weight of the bypassed signal is position / length, one step per frame.
    int bypassLength = 441;
    int bypassPosition = 0;

    ReferenceChain() {
        for (auto& s : shapers) {
            s.mAttack = std::exp(-0.045351473922902494);
            s.mRelease = std::exp(-0.0045351473922902496);
            s.mFloor = FastExp(-10.361632918473001);
        }
        for (int c = 0; c < 2; ++c) {
            down[c].Design(2, 22000.0, 25, 1, 1.0);
            up[c].Design(2, 20000.0, 25, 1, 1.0);
            readIndex[c] = 1;
            // 473 is the latency of 512 less the 39 samples of filter delay.
            compensation[c].assign(473, 0.0);
            bypassLine[c].assign(512, 0.0);
        }
    }

    // Another factor and latency before anything has been processed: the filter delay is 39 host
    // samples at every factor.
    void Configure(int oversampling, int latencySamples) {
        factor = oversampling;
        latency = latencySamples;
        for (int c = 0; c < 2; ++c) {
            // At a latency of 39 this line is empty and Delay passes samples straight through.
            compensation[c].assign(static_cast<std::size_t>(latency - 39), 0.0);
            bypassLine[c].assign(static_cast<std::size_t>(latency), 0.0);
        }
    }

    void Redesign() {
        for (int c = 0; c < 2; ++c) {
            // At factor 4 the interpolator rows are read last phase first, so samples reach the
            // bands in reverse within a frame, and the decimator's unreversed rows match that
            // order. At other factors both sets of rows are reversed, which gives time order.
            down[c].Design(factor, 0.485 / factor, 48 * factor, 10, 4.0, factor != 4);
            phaseCounter[c] = 0;
            accumulator[c] = 0.0;
        }
        for (int c = 0; c < 2; ++c) {
            up[c].Design(factor, 0.51 / factor, 32 * factor, 10, 4.0, factor != 4);
            readIndex[c] = factor - 1;
        }
    }

    void SetMode(double lowDrive, double highDrive, double hz, double envTime, double low, double high,
                 int code, double makeUpGain) {
        lowScale = lowDrive;
        highScale = highDrive;
        crossover = hz;
        envelopeTime = envTime;
        lowGain = low;
        highGain = high;
        curveCode = code;
        makeUp = makeUpGain;
        // Everything below depends on the oversampled rate, so SetMode must run again after factor
        // or sampleRate changes.
        const double rate = factor * sampleRate;
        const double d = std::exp(-(crossover / rate) * (2.0 * std::numbers::pi));
        splitIn = 1.0 - d;
        splitFeedback = d;
        const double a = std::pow(envelopeTime * 0.01, 1.8);
        // Doubling the time before the power makes the release about 3.5 times as long as the
        // attack, since 2 to the power 1.8 is about 3.48.
        const double b = std::pow(envelopeTime * 2.0 * 0.01, 1.8);
        for (auto& s : shapers) {
            s.mAttack = std::exp(-2.0 / (rate * 0.001 * a * 0.001));
            s.mRelease = std::exp(-2.0 / (rate * 0.001 * b * 0.001));
            SelectCurve(s, CurveNumberFromCode(curveCode));
        }
    }

    static double Delay(std::vector<double>& line, double x) {
        if (line.empty()) {
            return x;
        }
        const double out = line.back();
        for (std::size_t k = line.size() - 1; k >= 1; --k) {
            line[k] = line[k - 1];
        }
        line[0] = x;
        return out;
    }

    [[nodiscard]] int RampLength() const { return static_cast<int>(std::round(0.01 * sampleRate)); }
    // A ramp starts from the value heard: the last one set when no ramp is under way.
    void SetInGain(double gain) {
        // Must run before inGain is overwritten: it picks up a value written straight to the
        // field, which the ramp has not seen.
        if (inGainRamp.remaining == 0) {
            inGainRamp.value = inGainRamp.target = inGain;
        }
        inGain = gain;
        inGainRamp.Set(gain, RampLength());
    }
    void SetAmount(double value) {
        if (amountRamp.remaining == 0) {
            amountRamp.value = amountRamp.target = amount;
        }
        amount = value;
        amountRamp.Set(value, RampLength());
        // Ends the current piece, so the next frame starts the new ramp at once.
        amountPieceLeft = 0;
    }
    void SettleRamps() {
        inGainRamp.Settle();
        amountRamp.Settle();
        amountPieceLeft = 0;
    }

    void Frame(double inLeft, double inRight, double& outLeft, double& outRight) {
        const double in[2] = {FiniteOrZero(inLeft), FiniteOrZero(inRight)};
        const double gainNow = inGainRamp.remaining > 0 ? inGainRamp.Next() : inGain;
        if (amountPieceLeft == 0) {
            if (amountRamp.remaining > 0) {
                // The odd piece comes first so that the rest are whole: 441 frames split into 1
                // and then 55 pieces of 8. Each piece holds the value the ramp has at its end.
                amountPieceLeft = amountRamp.remaining % 8 == 0 ? 8 : amountRamp.remaining % 8;
                amountNow = amountRamp.Skip(amountPieceLeft);
            } else {
                amountNow = amount;
            }
        }
        if (amountPieceLeft > 0) {
            --amountPieceLeft;
        }
        double bypassed[2];
        for (int c = 0; c < 2; ++c) {
            bypassed[c] = Delay(bypassLine[c], in[c]);
        }
        for (int c = 0; c < 2; ++c) {
            // A finite input can still overflow when multiplied by the gain, so the product is
            // cleaned again before it enters the filter history.
            const double x = std::max(-1e30, std::min(1e30, FiniteOrZero(in[c] * gainNow)));
            readIndex[c] = up[c].factor - 1;
            for (int p = 0; p < up[c].factor; ++p) {
                phaseOutputs[c][p] = up[c].Filter(p, x);
            }
        }
        for (int step = 0; step < factor; ++step) {
            double sample[2], low[2], high[2];
            for (int c = 0; c < 2; ++c) {
                // Each phase holds only about 1/factor of the filter's total gain, and the
                // multiplication restores the level.
                sample[c] = phaseOutputs[c][readIndex[c]] * up[c].factor;
                if (readIndex[c] == 0) {
                    readIndex[c] = up[c].factor;
                }
                --readIndex[c];
                low[c] = splitIn * sample[c] + splitFeedback * splitState[c];
                splitState[c] = low[c];
                // Taking the high band as the remainder makes the two bands add back to the
                // sample, apart from rounding, before shaping.
                high[c] = sample[c] - low[c];
            }
            const double lowDrive = amountNow * lowScale, highDrive = amountNow * highScale;
            const double shapedLow[2] = {ShapeSample(shapers[0], low[0], 10.0, lowDrive),
                                         ShapeSample(shapers[1], low[1], 10.0, lowDrive)};
            const double shapedHigh[2] = {ShapeSample(shapers[2], high[0], 8.0, highDrive),
                                          ShapeSample(shapers[3], high[1], 8.0, highDrive)};
            for (int c = 0; c < 2; ++c) {
                double sum = shapedHigh[c] * highGain + shapedLow[c] * lowGain;
                // NaN needs its own test, because std::min(4.0, NaN) returns 4.0 and would send
                // out the full limit.
                sum = std::isnan(sum) ? 0.0 : std::max(-4.0, std::min(4.0, sum));
                // The partial sums of all steps together make one decimated sample.
                accumulator[c] += down[c].Filter(phaseCounter[c], sum);
                phaseCounter[c] = (phaseCounter[c] + 1) % down[c].factor;
            }
        }
        double out[2];
        for (int c = 0; c < 2; ++c) {
            // The gains come after the delay, so a change is heard at once and not after the
            // latency.
            out[c] = Delay(compensation[c], accumulator[c]) * (makeUp * outGain);
            accumulator[c] = 0.0;
            phaseCounter[c] = 0;
        }
        if (fading) {
            // The fade lasts at least one frame and at most one second. At 48000 Hz, 0.1 s gives n
            // = 4800: the gain starts at 0, rises by 1/4800 per frame, and the fade ends after the
            // frame with counter 4800.
            const double n = std::max(1.0, std::min(sampleRate, fadeSeconds * sampleRate));
            fadeCounter = std::max(0LL, std::min(static_cast<long long>(n), fadeCounter));
            const double g =
                std::max(0.0, std::min(1.0, static_cast<double>(fadeCounter) / (n + 2.22045e-15)));
            out[0] *= g;
            out[1] *= g;
            if (++fadeCounter > static_cast<long long>(n)) {
                fading = false;
                fadeCounter = 0;
            }
        }
        if (bypass || bypassPosition > 0) {
            // One position serves both directions, so a switch in mid-crossfade turns back from
            // the present weight. With a length of 441, the first bypassed frame has weight 1/441
            // and the first frame back from full bypass 440/441.
            bypassPosition = bypass ? std::min(bypassPosition + 1, bypassLength) : bypassPosition - 1;
            const double w = static_cast<double>(bypassPosition) / bypassLength;
            for (int c = 0; c < 2; ++c) {
                // At weights of exactly 0 and 1 the signal is taken unmixed, which keeps its bits.
                // The fade-in above has touched only the processed signal, so bypassed audio is
                // not faded.
                out[c] = w == 0.0 ? out[c] : (w == 1.0 ? bypassed[c] : out[c] * (1.0 - w) + bypassed[c] * w);
            }
        }
        outLeft = out[0];
        outRight = out[1];
    }
};

} // namespace cindermill::dsp::test
