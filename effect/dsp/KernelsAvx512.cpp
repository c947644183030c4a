// The engine's kernels for the AVX-512 (F, DQ, VL) instruction set (compiler flags set in CMakeLists.txt).
#define CINDERMILL_KERNEL_TABLE kAvx512Kernels
#define CINDERMILL_KERNEL_GROUP 4
#include "effect/dsp/VectorKernels.inl"
