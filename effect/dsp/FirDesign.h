#pragma once

namespace cindermill::dsp {

// Window numbers of DesignLowpassFir. Other numbers (and window 10 with an odd length, for
// which the Kaiser-Bessel-derived window is not defined) give the rectangular window.
enum WindowType : int {
    kWindowBlackman = 1,
    kWindowHann = 2,
    kWindowHamming = 3,
    kWindowNuttall = 4,
    kWindowBlackmanNuttall = 5,
    kWindowBlackmanHarris = 6,
    kWindowFlatTop = 7,
    kWindowKaiser = 8,
    kWindowFourTermCosine = 9,
    kWindowKaiserBesselDerived = 10,
};

// I0(x) by the first ten terms of its power series.
double BesselI0Series(double x);

// I0(x) by a rational approximation in x^2.
double BesselI0Rational(double x);

// Fills `window[0..length-1]` with window `windowNumber`; `parameter` is the Kaiser beta
// (window 8) or the Kaiser-Bessel-derived alpha (window 10).
void ComputeWindow(double* window, int length, int windowNumber, double parameter);

// Windowed-sinc low-pass prototype: writes `length` coefficients with cut-off `cutoff` as a
// fraction of the sample rate. Allocates scratch memory: never call it on the audio path.
// Nothing is written for a length below 1.
void DesignLowpassFir(double* out, int length, int windowNumber, double cutoff, double parameter);

} // namespace cindermill::dsp
