#pragma once

namespace cindermill::dsp {

// Double-precision exponential of our own (a few ulp over the range of audio gains), without a
// library call. Arguments are limited to [-708, 709] so the result stays a normal finite number;
// a NaN gives NaN.
double FastExp(double x);

// Linear gain of a level in decibels: exp(dB x 0.1151292546497).
inline constexpr double kDecibelToExponent = 0.1151292546497;

} // namespace cindermill::dsp
