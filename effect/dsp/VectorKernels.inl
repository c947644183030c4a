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

// ---- Filters. A filter row is 2 L values (L the factor); it is held in Parts registers of Width
// lanes, the widest the instruction set has up to the row's length.

#if defined(__AVX512F__)
constexpr int kWidth = 8;
#elif defined(__AVX__)
constexpr int kWidth = 4;
#else
constexpr int kWidth = 2;
#endif

template <int W>
struct VectorOf;
template <>
struct VectorOf<2> {
    using Type = V2;
};
template <>
struct VectorOf<4> {
    using Type = V4;
};
template <>
struct VectorOf<8> {
    using Type = double __attribute__((vector_size(64)));
};

// The register layout of a filter row of factor L.
template <int L>
struct RowShape {
    static constexpr int kRow = 2 * L;
    static constexpr int kWidthUsed = kRow < kWidth ? kRow : kWidth;
    static constexpr int kParts = kRow / kWidthUsed;
    using Lanes = typename VectorOf<kWidthUsed>::Type;
    // Frames per group: as many as the registers hold beside one row of coefficients (the sums of a
    // group take Group x kParts registers), at most the instruction set's group.
    static constexpr int kGroupLimit = 8 / kParts;
    static constexpr int kGroup =
        CINDERMILL_KERNEL_GROUP < kGroupLimit ? CINDERMILL_KERNEL_GROUP : (kGroupLimit < 1 ? 1 : kGroupLimit);
};

// {p[0], p[1]} repeated across a register of W lanes.
template <int W>
inline __attribute__((always_inline)) typename VectorOf<W>::Type LoadPairRepeated(const double* p) {
    using Lanes = typename VectorOf<W>::Type;
    if constexpr (W == 2) {
        return Load<V2>(p);
    } else if constexpr (W == 4) {
#if defined(__AVX__)
        return reinterpret_cast<Lanes>(_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p)));
#else
        return Lanes{p[0], p[1], p[0], p[1]};
#endif
    } else {
#if defined(__AVX512DQ__)
        // The intrinsic starts from an undefined register, which the compiler takes for a read of
        // an uninitialised value.
#if defined(__clang__)
        return reinterpret_cast<Lanes>(_mm512_broadcast_f64x2(_mm_loadu_pd(p)));
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        return reinterpret_cast<Lanes>(_mm512_broadcast_f64x2(_mm_loadu_pd(p)));
#pragma GCC diagnostic pop
#endif
#else
        return Lanes{p[0], p[1], p[0], p[1], p[0], p[1], p[0], p[1]};
#endif
    }
}

// The position before p on the ring.
inline __attribute__((always_inline)) std::uint32_t Previous(std::uint32_t p) {
    return p == 0 ? kHistoryCapacity - 1 : p - 1;
}

// Up-sampling: the frames of a group share each coefficient load; each frame walks its own
// window of the mirrored ring.
template <int L, int Group>
inline __attribute__((always_inline)) void InterpolateGroup(const double* coefficients, std::uint32_t taps,
                                                            double gain, const double* const* windows,
                                                            double* out) {
    using Shape = RowShape<L>;
    using Lanes = typename Shape::Lanes;
    constexpr int kParts = Shape::kParts;
    constexpr int kW = Shape::kWidthUsed;
    Lanes sums[Group][kParts] = {};
    for (std::uint32_t k = 0; k < taps; ++k) {
        Lanes c[kParts];
#pragma GCC unroll 8
        for (int part = 0; part < kParts; ++part) {
            c[part] = Load<Lanes>(coefficients + Shape::kRow * k + kW * part);
        }
#pragma GCC unroll 8
        for (int j = 0; j < Group; ++j) {
            const Lanes x = LoadPairRepeated<kW>(windows[j] + 2 * k);
#pragma GCC unroll 8
            for (int part = 0; part < kParts; ++part) {
                sums[j][part] += c[part] * x;
            }
        }
    }
#pragma GCC unroll 8
    for (int j = 0; j < Group; ++j) {
#pragma GCC unroll 8
        for (int part = 0; part < kParts; ++part) {
            Store(out + Shape::kRow * j + kW * part, sums[j][part] * gain);
        }
    }
}

template <int L>
void Interpolate(const double* coefficients, std::uint32_t taps, double gain, double* ring,
                 std::uint32_t& position, const double* input, double* out, int frames) {
    constexpr int kGroup = RowShape<L>::kGroup;
    constexpr int kRow = RowShape<L>::kRow;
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
            InterpolateGroup<L, kGroup>(coefficients, taps, gain, windows, out + kRow * f);
        } else {
            for (int j = 0; j < count; ++j) {
                InterpolateGroup<L, 1>(coefficients, taps, gain, windows + j, out + kRow * (f + j));
            }
        }
    }
    position = p;
}

template <int L, int Group>
inline __attribute__((always_inline)) void DecimateGroup(const double* coefficients, std::uint32_t taps,
                                                         const double* const* windows, double* out) {
    using Shape = RowShape<L>;
    using Lanes = typename Shape::Lanes;
    constexpr int kParts = Shape::kParts;
    constexpr int kW = Shape::kWidthUsed;
    Lanes sums[Group][kParts] = {};
    for (std::uint32_t k = 0; k < taps; ++k) {
        Lanes c[kParts];
#pragma GCC unroll 8
        for (int part = 0; part < kParts; ++part) {
            c[part] = Load<Lanes>(coefficients + Shape::kRow * k + kW * part);
        }
#pragma GCC unroll 8
        for (int j = 0; j < Group; ++j) {
#pragma GCC unroll 8
            for (int part = 0; part < kParts; ++part) {
                sums[j][part] += c[part] * Load<Lanes>(windows[j] + Shape::kRow * k + kW * part);
            }
        }
    }
#pragma GCC unroll 8
    for (int j = 0; j < Group; ++j) {
        alignas(64) double row[Shape::kRow];
#pragma GCC unroll 8
        for (int part = 0; part < kParts; ++part) {
            Store(row + kW * part, sums[j][part]);
        }
        // The phase sums of each channel added in phase order, starting from 0.
        V2 total = V2{0.0, 0.0};
#pragma GCC unroll 8
        for (int phase = 0; phase < L; ++phase) {
            total += Load<V2>(row + 2 * phase);
        }
        Store(out + 2 * j, total);
    }
}

template <int L>
void Decimate(const double* coefficients, std::uint32_t taps, double* ring, std::uint32_t& position,
              const double* in, double* out, int frames) {
    constexpr int kGroup = RowShape<L>::kGroup;
    constexpr int kRow = RowShape<L>::kRow;
    std::uint32_t p = position;
    for (int f = 0; f < frames; f += kGroup) {
        const int count = frames - f < kGroup ? frames - f : kGroup;
        const double* windows[kGroup];
        for (int j = 0; j < count; ++j) {
            p = Previous(p);
            __builtin_memcpy(ring + kRow * p, in + kRow * (f + j), kRow * sizeof(double));
            __builtin_memcpy(ring + kRow * (p + kHistoryCapacity), in + kRow * (f + j),
                             kRow * sizeof(double));
            windows[j] = ring + kRow * p;
        }
        if (count == kGroup) {
            DecimateGroup<L, kGroup>(coefficients, taps, windows, out + 2 * f);
        } else {
            for (int j = 0; j < count; ++j) {
                DecimateGroup<L, 1>(coefficients, taps, windows + j, out + 2 * (f + j));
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
using V8 = VectorOf<8>::Type;
template <>
struct BitsOf<V8> {
    using Type = std::uint64_t __attribute__((vector_size(64)));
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

// Constants holds kC1, kC3 and kC5 of the form.
template <class Constants>
struct RationalTanh {
    static constexpr double C1 = Constants::kC1;
    static constexpr double C3 = Constants::kC3;
    static constexpr double C5 = Constants::kC5;

    template <class V>
    inline __attribute__((always_inline)) V operator()(V a, V b) const {
        const V x = a * b;
        const V magnitude = Abs(x);
        const V square = x * x;
        const V numerator = ((C1 * magnitude + 0.893229853513558) * square + C3 * magnitude + C3) * x;
        const V denominator = Abs(x + 0.814642734961073 * x * magnitude) * (square + C5) + C5;
        return numerator / denominator;
    }
};

struct FirstRationalForm {
    static constexpr double kC1 = 0.821226666969744;
    static constexpr double kC3 = 2.45550750702956;
    static constexpr double kC5 = 2.44506634652299;
};
struct SecondRationalForm {
    static constexpr double kC1 = 0.821006666969744;
    static constexpr double kC3 = 2.45570450702956;
    static constexpr double kC5 = 2.44494634652299;
};
using FirstRationalTanh = RationalTanh<FirstRationalForm>;
using SecondRationalTanh = RationalTanh<SecondRationalForm>;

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
//
// In two passes where the registers hold four lanes or more. The first runs the recurrences, step
// by step: the band splitters, the envelopes and the previous magnitudes; it leaves each band
// sample and its blend amount. The second has no recurrence, so it takes as many steps per
// register as fit: the curve, the blend, the weighted sum and the limit.

// The band samples and blend amounts the first pass leaves for two frames (the one in the first
// pass and the one in the second), the low bands and the high bands apart: {left, right} of step
// 0, then of step 1, and so on, as the output.
struct PassBuffers {
    alignas(64) double lowBands[2][kFrameLanes];
    alignas(64) double highBands[2][kFrameLanes];
    alignas(64) double lowBlends[2][kFrameLanes];
    alignas(64) double highBlends[2][kFrameLanes];
};

// The envelope recurrence of the lanes [first, first + lanes of V), held in registers.
template <class V>
struct EnvelopeRegisters {
    V attack, release, floor, weight, drive, previous, envelope;

    inline __attribute__((always_inline))
    EnvelopeRegisters(const ShaperLanes& s, const ShapingSettings& settings, int first)
        : attack(Load<V>(s.mAttack + first)), release(Load<V>(s.mRelease + first)),
          floor(Load<V>(s.mFloor + first)), weight(Load<V>(settings.mWeight + first)),
          drive(Load<V>(settings.mDrive + first)), previous(Load<V>(s.mPreviousMagnitude + first)),
          envelope(Load<V>(s.mEnvelope + first)) {}

    inline __attribute__((always_inline)) void Save(ShaperLanes& s, int first) const {
        Store(s.mPreviousMagnitude + first, previous);
        Store(s.mEnvelope + first, envelope);
    }

    // The envelope step for one band sample per lane; returns the blend amount. Tiny and
    // non-finite samples clear their lane's previous magnitude. Without kAttackMaySnap the
    // caller has made sure that an attack step cannot fall below the floor, so only a release
    // step is tested against it, which takes the test off the attack's chain of operations.
    template <bool kAttackMaySnap>
    inline __attribute__((always_inline)) V Step(V x) {
        const V magnitude = Abs(x);
        const auto falling = (previous > magnitude) | (floor > magnitude);
        const V released = envelope * release;
        const V attacked = (envelope - 1.0) * attack + 1.0;
        if constexpr (kAttackMaySnap) {
            envelope = falling ? released : attacked;
            envelope = envelope < floor ? Splat<V>(0.0) : envelope;
        } else {
            envelope = falling ? (released < floor ? Splat<V>(0.0) : released) : attacked;
        }
        // 2^-54 <= |x| <= largest finite: the sample takes part.
        const auto valid = (magnitude >= 0x1p-54) & (magnitude <= kLargestFinite);
        previous = valid ? magnitude : Splat<V>(0.0);
        return (weight * envelope + 0.1) * drive;
    }
};

// A lane pair's parameter {p[first], p[first + 1]} repeated across V.
template <class V>
inline __attribute__((always_inline)) V RepeatPair(const double* p, int first) {
    V v;
    for (int i = 0; i < static_cast<int>(sizeof(V) / sizeof(double)); ++i) {
        v[i] = p[first + i % 2];
    }
    return v;
}

// The blend of band samples x with their curve values; tiny and non-finite samples give 0.
template <class V, class Curve>
inline __attribute__((always_inline)) V Blend(V x, V blend, V factor, Curve curve) {
    const V magnitude = Abs(x);
    const auto valid = (magnitude >= 0x1p-54) & (magnitude <= kLargestFinite);
    const V y = curve(x, factor);
    const V shaped = (1.0 - blend) * x + y * blend;
    return valid ? shaped : Splat<V>(0.0);
}

// The band sum limited to [-4, 4]; a NaN (an overflowing curve) counts as 0.
template <class V>
inline __attribute__((always_inline)) V LimitBandSum(V sum) {
    sum = sum == sum ? sum : Splat<V>(0.0);
    return sum < -4.0 ? Splat<V>(-4.0) : (sum > 4.0 ? Splat<V>(4.0) : sum);
}

template <class Curve, bool kAttackMaySnap>
void ShapeFrames(SplitterLanes& splitter, ShaperLanes& shapers, const ShapingSettings& settings,
                 const OversampledFrame* in, OversampledFrame* out, int frames) {
#if defined(__AVX512F__)
    using Wide = V8;
#elif defined(__AVX__)
    using Wide = V4;
#else
    using Wide = V2;
#endif
    const Curve curve{};
    const V2 splitInput = Load<V2>(splitter.mInput);
    const V2 splitFeedback = Load<V2>(splitter.mFeedback);
    V2 low = Load<V2>(splitter.mState);
#if defined(__AVX__)
    // All four lanes in one register.
    EnvelopeRegisters<V4> bands(shapers, settings, 0);
#else
    // The low lanes and the high lanes in one register each.
    EnvelopeRegisters<V2> lows(shapers, settings, 0);
    EnvelopeRegisters<V2> highs(shapers, settings, 2);
#endif
    const Wide lowFactor = RepeatPair<Wide>(shapers.mCurveFactor, 0);
    const Wide highFactor = RepeatPair<Wide>(shapers.mCurveFactor, 2);
    const Wide lowGain = Splat<Wide>(settings.mLowGain);
    const Wide highGain = Splat<Wide>(settings.mHighGain);
#if defined(__AVX__)
    constexpr int kWideLanes = static_cast<int>(sizeof(Wide) / sizeof(double));
    // The second pass of a frame runs while the first pass works on the next one, so that its
    // independent work fills the gaps the recurrences leave.
    PassBuffers b;
    const auto second = [&](int f) __attribute__((always_inline)) {
        const int slot = f & 1;
#pragma GCC unroll 4
        for (int i = 0; i < kFrameLanes; i += kWideLanes) {
            const Wide shapedLow =
                Blend(Load<Wide>(b.lowBands[slot] + i), Load<Wide>(b.lowBlends[slot] + i), lowFactor, curve);
            const Wide shapedHigh = Blend(Load<Wide>(b.highBands[slot] + i),
                                          Load<Wide>(b.highBlends[slot] + i), highFactor, curve);
            Store(out[f].mSamples + i, LimitBandSum(shapedHigh * highGain + shapedLow * lowGain));
        }
    };
    for (int f = 0; f < frames; ++f) {
        const int slot = f & 1;
        for (int step = 0; step < kStepsPerFrame; ++step) {
            const V2 sample = Load<V2>(in[f].mSamples + 2 * step);
            low = splitInput * sample + splitFeedback * low;
            const V2 high = sample - low;
            const V4 blend = bands.template Step<kAttackMaySnap>(Join(low, high));
            Store(b.lowBlends[slot] + 2 * step, LowHalf(blend));
            Store(b.highBlends[slot] + 2 * step, HighHalf(blend));
            Store(b.lowBands[slot] + 2 * step, low);
            Store(b.highBands[slot] + 2 * step, high);
        }
        if (f > 0) {
            second(f - 1);
        }
    }
    if (frames > 0) {
        second(frames - 1);
    }
#else
    // Registers of two lanes gain nothing from a second pass: one pass, step by step.
    for (int f = 0; f < frames; ++f) {
        for (int step = 0; step < kStepsPerFrame; ++step) {
            const V2 sample = Load<V2>(in[f].mSamples + 2 * step);
            low = splitInput * sample + splitFeedback * low;
            const V2 high = sample - low;
            const V2 shapedLow = Blend(low, lows.template Step<kAttackMaySnap>(low), lowFactor, curve);
            const V2 shapedHigh = Blend(high, highs.template Step<kAttackMaySnap>(high), highFactor, curve);
            Store(out[f].mSamples + 2 * step, LimitBandSum(shapedHigh * highGain + shapedLow * lowGain));
        }
    }
#endif
    Store(splitter.mState, low);
#if defined(__AVX__)
    bands.Save(shapers, 0);
#else
    lows.Save(shapers, 0);
    highs.Save(shapers, 2);
#endif
}

// Whether an attack step can end below the floor: not while every envelope lies in [0, 1] and
// every attack coefficient leaves a step from 0 well above the floor, 1 - A > 2 floor (which
// covers the roundings of (e - 1) A + 1). So it is with every coefficient the engine makes at
// real sample rates.
inline bool AttackMaySnap(const ShaperLanes& s) {
    for (int i = 0; i < ShaperLanes::kLanes; ++i) {
        const bool inRange = s.mEnvelope[i] >= 0.0 && s.mEnvelope[i] <= 1.0 && s.mAttack[i] >= 0.0 &&
                             1.0 - s.mAttack[i] > 2.0 * s.mFloor[i] && s.mRelease[i] >= 0.0 &&
                             s.mRelease[i] <= 1.0 && s.mFloor[i] >= 0.0;
        if (!inRange) {
            return true;
        }
    }
    return false;
}

template <class Curve>
void Shape(SplitterLanes& splitter, ShaperLanes& shapers, const ShapingSettings& settings,
           const OversampledFrame* in, OversampledFrame* out, int frames) {
    if (AttackMaySnap(shapers)) {
        ShapeFrames<Curve, true>(splitter, shapers, settings, in, out, frames);
    } else {
        ShapeFrames<Curve, false>(splitter, shapers, settings, in, out, frames);
    }
}

} // namespace

extern const ProcessKernels CINDERMILL_KERNEL_TABLE;
const ProcessKernels CINDERMILL_KERNEL_TABLE = {
    {Interpolate<2>, Interpolate<4>, Interpolate<8>},
    {Decimate<2>, Decimate<4>, Decimate<8>},
    {Shape<FirstRationalTanh>, nullptr, Shape<CubicSoftClip>, nullptr, nullptr, Shape<SquareRootTanh>,
     Shape<SecondRationalTanh>, nullptr, nullptr},
};

} // namespace cindermill::dsp
