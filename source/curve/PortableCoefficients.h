#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace vorn
{
/** The framework's peak and high-pass coefficients (b0, b1, b2, a0, a1, a2),
    computed in double precision and rounded to float.

    The framework's single-precision versions call the C library's float sin,
    cos, tan and pow, whose last bit differs from one library to another
    (glibc's tanf already differs between x86-64 and arm64; Apple's and
    Microsoft's libraries are others again), and with it Vorn's output. A
    double result a last bit off rounds to the same float unless it lies
    within that bit of a halfway point between two floats, about one chance
    in 2^29 per value, so these coefficients, and the sound, come out the
    same bits everywhere; the cross-build render tests check the real curve
    at six rates. */
class PortableCoefficients
{
public:
    static std::array<float, 6> peak (double sampleRate, float frequency, float q, float gainDb);
    static std::array<float, 6> highPass (double sampleRate, float frequency);
};
} // namespace vorn
