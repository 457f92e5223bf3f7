#pragma once

namespace vorn
{
/** How the curve's sections become digital filters.

    Classic places each section with the bilinear transform at the session's
    rate, as Vorn always has: near the top of the band the curve then narrows,
    more so the lower the rate. Analog holds the curve the sections define,
    magnitude and phase, the same at every rate. */
enum class CurveMode
{
    classic,
    analog
};
} // namespace vorn
