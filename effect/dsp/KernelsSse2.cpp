// The engine's kernels for the SSE2 instruction set, the baseline of every x86-64 processor (compiler flags
// set in CMakeLists.txt).
#define CINDERMILL_KERNEL_TABLE kSse2Kernels
#define CINDERMILL_KERNEL_GROUP 2
#include "effect/dsp/VectorKernels.inl"
