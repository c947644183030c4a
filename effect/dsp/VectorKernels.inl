// The engine's kernels written once over fixed-width vectors; included by one source file per
// instruction set, each compiled with its own target flags, which decide how the 2-, 4- and
// 8-lane vectors map onto registers (SSE2: pairs, AVX2: quads, AVX-512: octets).
//
// Everything here has internal linkage so that no copy built for one instruction set can stand
// in for another at link time; for the same reason nothing here calls an inline function of
// another header. Every lane evaluates its sums in the written order, with separate multiplies
// and adds, so each version gives exactly what the scalar code gives. The including file
// defines CINDERMILL_KERNEL_TABLE, the name of the table it exports.

#include "effect/dsp/ProcessKernels.h"

#include <cstdint>
#if defined(__AVX__)
#include <immintrin.h>
#endif

namespace cindermill::dsp {
namespace {

using V2 = double __attribute__((vector_size(16)));
using V4 = double __attribute__((vector_size(32)));

constexpr std::uint64_t kMagnitudeBits = 0x7FFFFFFFFFFFFFFFull;
constexpr double kLargestFinite = 1.7976931348623157e308;

template <class V>
inline __attribute__((always_inline)) V Load(const double* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
inline __attribute__((always_inline)) void Store(double* p, V v) {
    __builtin_memcpy(p, &v, sizeof v);
}

inline __attribute__((always_inline)) V4 Join(V2 low, V2 high) {
    return __builtin_shufflevector(low, high, 0, 1, 2, 3);
}

inline __attribute__((always_inline)) V2 LowHalf(V4 v) {
    return __builtin_shufflevector(v, v, 0, 1);
}

inline __attribute__((always_inline)) V2 HighHalf(V4 v) {
    return __builtin_shufflevector(v, v, 2, 3);
}

// ---- Filters. A filter row is eight values; it is held in kParts registers of kWidth lanes.

#if defined(__AVX512F__)
constexpr int kWidth = 8;
#elif defined(__AVX__)
constexpr int kWidth = 4;
#else
constexpr int kWidth = 2;
#endif
constexpr int kParts = kFrameLanes / kWidth;
using Lanes = double __attribute__((vector_size(8 * kWidth)));

// {p[0], p[1]} repeated across a register.
inline __attribute__((always_inline)) Lanes LoadPairRepeated(const double* p) {
#if defined(__AVX512DQ__)
    // The intrinsic starts from an undefined register, which GCC takes for a read of an uninitialised
    // value (clang has no such warning).
#if defined(__clang__)
    return reinterpret_cast<Lanes>(_mm512_broadcast_f64x2(_mm_loadu_pd(p)));
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    return reinterpret_cast<Lanes>(_mm512_broadcast_f64x2(_mm_loadu_pd(p)));
#pragma GCC diagnostic pop
#endif
#elif defined(__AVX__)
    return reinterpret_cast<Lanes>(_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p)));
#else
    return Load<Lanes>(p);
#endif
}

// The position before p on the ring.
inline __attribute__((always_inline)) std::uint32_t Previous(std::uint32_t p) {
    return p == 0 ? kHistoryCapacity - 1 : p - 1;
}

// Up-sampling: the frames of a group share each coefficient load; each frame walks its own
// window of the mirrored ring.
template <int Group>
inline __attribute__((always_inline)) void InterpolateGroup(const double* coefficients, std::uint32_t taps,
                                                            double gain, const double* const* windows,
                                                            OversampledFrame* out) {
    Lanes sums[Group][kParts] = {};
    for (std::uint32_t k = 0; k < taps; ++k) {
        Lanes c[kParts];
#pragma GCC unroll 4
        for (int part = 0; part < kParts; ++part) {
            c[part] = Load<Lanes>(coefficients + kFrameLanes * k + kWidth * part);
        }
#pragma GCC unroll 8
        for (int j = 0; j < Group; ++j) {
            const Lanes x = LoadPairRepeated(windows[j] + 2 * k);
#pragma GCC unroll 4
            for (int part = 0; part < kParts; ++part) {
                sums[j][part] += c[part] * x;
            }
        }
    }
#pragma GCC unroll 8
    for (int j = 0; j < Group; ++j) {
#pragma GCC unroll 4
        for (int part = 0; part < kParts; ++part) {
            Store(out[j].mSamples + kWidth * part, sums[j][part] * gain);
        }
    }
}

void Interpolate(const double* coefficients, std::uint32_t taps, double gain, double* ring,
                 std::uint32_t& position, const double* input, OversampledFrame* out, int frames) {
    constexpr int kGroup = CINDERMILL_KERNEL_GROUP;
    static_assert(kGroup <= static_cast<int>(kKernelFrameGroup));
    std::uint32_t p = position;
    for (int f = 0; f < frames; f += kGroup) {
        const int count = frames - f < kGroup ? frames - f : kGroup;
        const double* windows[kGroup];
        for (int j = 0; j < count; ++j) {
            p = Previous(p);
            const V2 x = Load<V2>(input + 2 * (f + j));
            Store(ring + 2 * p, x);
            Store(ring + 2 * (p + kHistoryCapacity), x);
            windows[j] = ring + 2 * p;
        }
        if (count == kGroup) {
            InterpolateGroup<kGroup>(coefficients, taps, gain, windows, out + f);
        } else {
            for (int j = 0; j < count; ++j) {
                InterpolateGroup<1>(coefficients, taps, gain, windows + j, out + f + j);
            }
        }
    }
    position = p;
}

template <int Group>
inline __attribute__((always_inline)) void DecimateGroup(const double* coefficients, std::uint32_t taps,
                                                         const double* const* windows, double* out) {
    Lanes sums[Group][kParts] = {};
    for (std::uint32_t k = 0; k < taps; ++k) {
        Lanes c[kParts];
#pragma GCC unroll 4
        for (int part = 0; part < kParts; ++part) {
            c[part] = Load<Lanes>(coefficients + kFrameLanes * k + kWidth * part);
        }
#pragma GCC unroll 8
        for (int j = 0; j < Group; ++j) {
#pragma GCC unroll 4
            for (int part = 0; part < kParts; ++part) {
                sums[j][part] += c[part] * Load<Lanes>(windows[j] + kFrameLanes * k + kWidth * part);
            }
        }
    }
#pragma GCC unroll 8
    for (int j = 0; j < Group; ++j) {
        alignas(64) double row[kFrameLanes];
#pragma GCC unroll 4
        for (int part = 0; part < kParts; ++part) {
            Store(row + kWidth * part, sums[j][part]);
        }
        // The phase sums of each channel added in phase order, starting from 0.
        V2 total = V2{0.0, 0.0};
#pragma GCC unroll 4
        for (int phase = 0; phase < kStepsPerFrame; ++phase) {
            total += Load<V2>(row + 2 * phase);
        }
        Store(out + 2 * j, total);
    }
}

void Decimate(const double* coefficients, std::uint32_t taps, double* ring, std::uint32_t& position,
              const OversampledFrame* in, double* out, int frames) {
    constexpr int kGroup = CINDERMILL_KERNEL_GROUP;
    std::uint32_t p = position;
    for (int f = 0; f < frames; f += kGroup) {
        const int count = frames - f < kGroup ? frames - f : kGroup;
        const double* windows[kGroup];
        for (int j = 0; j < count; ++j) {
            p = Previous(p);
            __builtin_memcpy(ring + kFrameLanes * p, in[f + j].mSamples, sizeof in[f + j].mSamples);
            __builtin_memcpy(ring + kFrameLanes * (p + kHistoryCapacity), in[f + j].mSamples,
                             sizeof in[f + j].mSamples);
            windows[j] = ring + kFrameLanes * p;
        }
        if (count == kGroup) {
            DecimateGroup<kGroup>(coefficients, taps, windows, out + 2 * f);
        } else {
            for (int j = 0; j < count; ++j) {
                DecimateGroup<1>(coefficients, taps, windows + j, out + 2 * (f + j));
            }
        }
    }
    position = p;
}

// ---- Curves, on vectors V of two or four lanes; each is the scalar curve of the same number with
// the same operations in the same order.

// The unsigned integer vector of the same shape as V.
template <class V>
struct BitsOf;
template <>
struct BitsOf<V2> {
    using Type = std::uint64_t __attribute__((vector_size(16)));
};
template <>
struct BitsOf<V4> {
    using Type = std::uint64_t __attribute__((vector_size(32)));
};

template <class V>
inline __attribute__((always_inline)) V Splat(double x) {
    return V{} + x;
}

template <class V>
inline __attribute__((always_inline)) V Abs(V x) {
    using Bits = typename BitsOf<V>::Type;
    return reinterpret_cast<V>(reinterpret_cast<Bits>(x) & kMagnitudeBits);
}

// The coefficients of each rational curve are a type rather than floating-point template arguments,
// which not every compiler takes yet.
struct FirstRationalCoefficients {
    static constexpr double kC1 = 0.821226666969744;
    static constexpr double kC3 = 2.45550750702956;
    static constexpr double kC5 = 2.44506634652299;
};

struct SecondRationalCoefficients {
    static constexpr double kC1 = 0.821006666969744;
    static constexpr double kC3 = 2.45570450702956;
    static constexpr double kC5 = 2.44494634652299;
};

template <class Coefficients>
struct RationalTanh {
    template <class V>
    inline __attribute__((always_inline)) V operator()(V a, V b) const {
        constexpr double C1 = Coefficients::kC1;
        constexpr double C3 = Coefficients::kC3;
        constexpr double C5 = Coefficients::kC5;
        const V x = a * b;
        const V magnitude = Abs(x);
        const V square = x * x;
        const V numerator = ((C1 * magnitude + 0.893229853513558) * square + C3 * magnitude + C3) * x;
        const V denominator = Abs(x + 0.814642734961073 * x * magnitude) * (square + C5) + C5;
        return numerator / denominator;
    }
};

using FirstRationalTanh = RationalTanh<FirstRationalCoefficients>;
using SecondRationalTanh = RationalTanh<SecondRationalCoefficients>;

struct CubicSoftClip {
    template <class V>
    inline __attribute__((always_inline)) V operator()(V a, V b) const {
        // The level beyond |x| = 1 as the scalar curve has it (evaluated at compile time).
        constexpr double kPeak = (1.0 - 1.0 * 1.0 * 0.333333333333) * (1.0 * 1.5);
        const V x = a * b;
        const V y = (1.0 - x * x * 0.333333333333) * (x * 1.5);
        return x < -1.0 ? Splat<V>(-kPeak) : (x > 1.0 ? Splat<V>(kPeak) : y);
    }
};

struct SquareRootTanh {
    template <class V>
    inline __attribute__((always_inline)) V operator()(V a, V b) const {
        using Bits = typename BitsOf<V>::Type;
        const V x = a * b;
        const V u = (0.1648908669 * x * x * x + x) + 0.009854691 * x * x * x * x * x;
        const V s = u * u + 1.0;
        // s >= 1 wherever the result is used, so a logical shift equals the arithmetic one.
        const Bits bits = reinterpret_cast<Bits>(s);
        const V r0 = reinterpret_cast<V>(Bits{} + 0x5fe6ec85e7de30daull - (bits >> 1));
        const V r = r0 * (1.5 - 0.5 * s * (r0 * r0));
        return u * r;
    }
};

// ---- Band split, shaping and sum

// Band shapers on the lanes [first, first + lanes of V), held in registers for a chunk.
template <class V>
struct ShaperRegisters {
    V attack, release, floor, factor, weight, drive, previous, envelope;

    inline __attribute__((always_inline))
    ShaperRegisters(const ShaperLanes& s, const ShapingSettings& settings, int first)
        : attack(Load<V>(s.mAttack + first)), release(Load<V>(s.mRelease + first)),
          floor(Load<V>(s.mFloor + first)), factor(Load<V>(s.mCurveFactor + first)),
          weight(Load<V>(settings.mWeight + first)), drive(Load<V>(settings.mDrive + first)),
          previous(Load<V>(s.mPreviousMagnitude + first)), envelope(Load<V>(s.mEnvelope + first)) {}

    inline __attribute__((always_inline)) void Save(ShaperLanes& s, int first) const {
        Store(s.mPreviousMagnitude + first, previous);
        Store(s.mEnvelope + first, envelope);
    }

    // One band sample per lane: the envelope step, then the blend with the curve; tiny and
    // non-finite samples give 0 and clear their lane's previous magnitude.
    template <class Curve>
    inline __attribute__((always_inline)) V Shape(V x, Curve curve) {
        const V magnitude = Abs(x);
        const auto falling = (previous > magnitude) | (floor > magnitude);
        const V released = envelope * release;
        const V attacked = (envelope - 1.0) * attack + 1.0;
        envelope = falling ? released : attacked;
        envelope = envelope < floor ? Splat<V>(0.0) : envelope;
        const V blend = (weight * envelope + 0.1) * drive;
        // 2^-54 <= |x| <= largest finite: the sample takes part; otherwise it gives 0.
        const auto valid = (magnitude >= 0x1p-54) & (magnitude <= kLargestFinite);
        const V y = curve(x, factor);
        const V shaped = (1.0 - blend) * x + y * blend;
        previous = valid ? magnitude : Splat<V>(0.0);
        return valid ? shaped : Splat<V>(0.0);
    }
};

// The band sum limited to [-4, 4]; a NaN (an overflowing curve) counts as 0.
inline __attribute__((always_inline)) V2 LimitBandSum(V2 sum) {
    sum = sum == sum ? sum : Splat<V2>(0.0);
    return sum < -4.0 ? Splat<V2>(-4.0) : (sum > 4.0 ? Splat<V2>(4.0) : sum);
}

template <class Curve>
void Shape(SplitterLanes& splitter, ShaperLanes& shapers, const ShapingSettings& settings,
           const OversampledFrame* in, OversampledFrame* out, int frames) {
    const Curve curve{};
    const V2 splitInput = Load<V2>(splitter.mInput);
    const V2 splitFeedback = Load<V2>(splitter.mFeedback);
    V2 low = Load<V2>(splitter.mState);
    const V2 lowGain = Splat<V2>(settings.mLowGain);
    const V2 highGain = Splat<V2>(settings.mHighGain);
#if defined(__AVX__)
    // All four lanes in one register.
    ShaperRegisters<V4> bands(shapers, settings, 0);
#else
    // The low lanes and the high lanes in one register each.
    ShaperRegisters<V2> lows(shapers, settings, 0);
    ShaperRegisters<V2> highs(shapers, settings, 2);
#endif
    for (int f = 0; f < frames; ++f) {
        for (int step = 0; step < kStepsPerFrame; ++step) {
            const V2 sample = Load<V2>(in[f].mSamples + 2 * step);
            low = splitInput * sample + splitFeedback * low;
#if defined(__AVX__)
            const V4 shaped = bands.Shape(Join(low, sample - low), curve);
            const V2 shapedLow = LowHalf(shaped);
            const V2 shapedHigh = HighHalf(shaped);
#else
            const V2 shapedLow = lows.Shape(low, curve);
            const V2 shapedHigh = highs.Shape(sample - low, curve);
#endif
            Store(out[f].mSamples + 2 * step, LimitBandSum(shapedHigh * highGain + shapedLow * lowGain));
        }
    }
    Store(splitter.mState, low);
#if defined(__AVX__)
    bands.Save(shapers, 0);
#else
    lows.Save(shapers, 0);
    highs.Save(shapers, 2);
#endif
}

} // namespace

extern const ProcessKernels CINDERMILL_KERNEL_TABLE;
const ProcessKernels CINDERMILL_KERNEL_TABLE = {
    Interpolate,
    Decimate,
    {Shape<FirstRationalTanh>, nullptr, Shape<CubicSoftClip>, nullptr, nullptr, Shape<SquareRootTanh>,
     Shape<SecondRationalTanh>, nullptr, nullptr},
};

} // namespace cindermill::dsp
