// The engine's kernels for the AVX2 instruction set (compiler flags set in CMakeLists.txt).
#define CINDERMILL_KERNEL_TABLE kAvx2Kernels
#define CINDERMILL_KERNEL_GROUP 4
#include "effect/dsp/VectorKernels.inl"
