#pragma once

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace cindermill::dsp {

// Sets the processing floating-point mode for its lifetime: denormal operands read as zero,
// denormal results flushed to zero, rounding toward zero, every exception masked. Restores the
// caller's mode, with the exception flags cleared, on destruction. A no-op off x86-64.
class FloatingPointModeGuard {
public:
#if defined(__x86_64__) || defined(_M_X64)
    static constexpr unsigned kProcessingMode = 0xFFC0u;
    static constexpr unsigned kExceptionFlags = 0x003Fu;

    FloatingPointModeGuard() : mSaved(_mm_getcsr()) {
        _mm_setcsr(kProcessingMode);
    }
    ~FloatingPointModeGuard() {
        _mm_setcsr(mSaved & ~kExceptionFlags);
    }
#else
    FloatingPointModeGuard() = default;
    ~FloatingPointModeGuard() = default;
#endif
    FloatingPointModeGuard(const FloatingPointModeGuard&) = delete;
    FloatingPointModeGuard& operator=(const FloatingPointModeGuard&) = delete;

private:
#if defined(__x86_64__) || defined(_M_X64)
    unsigned mSaved;
#endif
};

} // namespace cindermill::dsp
