// Which kernels the engine runs: the fastest set that this module was built with and that the
// processor and the operating system support, chosen once when the module is loaded.

#include "effect/dsp/ProcessKernels.h"

namespace cindermill::dsp {

extern const ProcessKernels kSse2Kernels;
#if defined(CINDERMILL_AVX2_KERNELS)
extern const ProcessKernels kAvx2Kernels;
#endif
#if defined(CINDERMILL_AVX512_KERNELS)
extern const ProcessKernels kAvx512Kernels;
#endif

namespace {

const ProcessKernels* BuiltKernels(SimdPath path) {
    switch (path) {
    case SimdPath::kSse2:
        return &kSse2Kernels;
#if defined(CINDERMILL_AVX2_KERNELS)
    case SimdPath::kAvx2:
        return &kAvx2Kernels;
#endif
#if defined(CINDERMILL_AVX512_KERNELS)
    case SimdPath::kAvx512:
        return &kAvx512Kernels;
#endif
    default:
        return nullptr;
    }
}

// The processor's features as the compiler's run-time library reports them; it also checks
// that the operating system saves the wider registers.
bool ProcessorRuns(SimdPath path) {
#if defined(__x86_64__) || defined(_M_X64)
    __builtin_cpu_init();
    switch (path) {
    case SimdPath::kSse2:
        return true;
    case SimdPath::kAvx2:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case SimdPath::kAvx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512vl");
    }
    return false;
#else
    return path == SimdPath::kSse2;
#endif
}

SimdPath ChooseBestPath() {
    SimdPath best = SimdPath::kSse2;
    for (int i = 0; i < kSimdPathCount; ++i) {
        const auto path = static_cast<SimdPath>(i);
        if (SimdPathAvailable(path)) {
            best = path;
        }
    }
    return best;
}

// Zero (SSE2) until dynamic initialisation has run, so an engine made earlier still works.
const SimdPath gBestPath = ChooseBestPath();

} // namespace

const char* SimdPathName(SimdPath path) {
    switch (path) {
    case SimdPath::kSse2:
        return "sse2";
    case SimdPath::kAvx2:
        return "avx2";
    case SimdPath::kAvx512:
        return "avx512";
    }
    return "unknown";
}

bool SimdPathAvailable(SimdPath path) {
    return BuiltKernels(path) != nullptr && ProcessorRuns(path);
}

SimdPath BestSimdPath() {
    return gBestPath;
}

const ProcessKernels& KernelsFor(SimdPath path) {
    const ProcessKernels* kernels = SimdPathAvailable(path) ? BuiltKernels(path) : nullptr;
    return kernels != nullptr ? *kernels : kSse2Kernels;
}

} // namespace cindermill::dsp
