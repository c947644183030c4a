#pragma once

// The kernel paths this processor can run, for tests that compare each of them with the plain chain.

#include "effect/dsp/ProcessKernels.h"

#include <vector>

namespace cindermill::dsp::test {

inline std::vector<SimdPath> AvailablePaths() {
    std::vector<SimdPath> paths;
    for (int i = 0; i < kSimdPathCount; ++i) {
        if (SimdPathAvailable(static_cast<SimdPath>(i))) {
            paths.push_back(static_cast<SimdPath>(i));
        }
    }
    return paths;
}

} // namespace cindermill::dsp::test
