#!/usr/bin/python3
"""Fits the Analog curve mode's sections for 44.1, 48 and 88.2 kHz.

At these rates the top of the curve lies close to Nyquist, and no section by
section design holds it (from 96 kHz up the plug-in's own matched design
does). For each rate, the forty-one second-order sections the curve runs (forty peak
slots and the high-pass) are fitted to the analog curve that the stages'
sections define, from 20 Hz to 20 kHz: the output's magnitude at Skimming 25,
50, 75 and 100 %, which holds the wet path's phase where the blend with the
dry signal needs it. Above 20 kHz the response may not rise more than a few
dB above the analog one, and no pole comes nearer the unit circle than about
0.9995. Then each coefficient is rounded to single precision, the form the
filters run in, and nudged by units in the last place where that brings the
response closer.

Sections low enough for the bilinear transform to be exact keep their
bilinear coefficients (rounded so that they still pass DC unchanged), as
does the high-pass: near z = 1 a fitted numerator would lose in rounding what
the fit gained. The fitted ones start from the matched design (poles sampled
from the analog ones, numerators that meet the analog magnitude), and the
sections the curve leaves flat join the fit as free sections.

Each denominator then gets back the numerator that keeps its section nearest
unity gain, so that no resonance is left apart from the zeros that tame it.
The sections are written in the order the filters run them: low sections
first, so that their recursions, which amplify their own rounding most, see
the input before the treble boosts raise it.

Writes source/curve/AnalogFittedSections.inc (or the file given) and prints
each rate's accuracy. Needs python3-numpy and python3-scipy; a rate takes
about ten minutes.

    tools/fit-analog-curve/fit-analog-curve.py [OUTPUT] [--rates 44100,48000]
"""
import argparse
import os
import sys
import time

import numpy as np
from scipy.optimize import least_squares

# The rates whose sections are fitted. From 96 kHz up the matched design the
# plug-in computes when it is prepared already holds the analog curve within
# the tolerances, so the tables cover only the rates that need them.
RATES = [44100, 48000, 88200]
NUM_SECTIONS = 41
HIGH_PASS_HZ = 120.0
HIGH_PASS_Q = 1.0 / np.sqrt(2.0)

# The curve's peak sections with a gain, as the stages place them (frequency
# in Hz, Q, gain in dB, each the single-precision value the stages compute).
# The other seventeen of the forty slots are flat. tests/AnalogCurveTest.cpp
# checks the fitted sections against the curve the code builds, so a change
# to the stages that is not carried over here fails there.
PEAKS = [
    (177.0, 4.5, -13.925570487976074), (44.25, 4.5, -1.2984201908111572),
    (88.5, 4.5, 1.2984201908111572), (354.0, 4.5, -1.2867227792739868),
    (708.0, 4.5, -1.2984201908111572), (1416.0, 4.5, -0.6511596441268921),
    (20000.0, 1.5, 12.004801750183105), (5000.0, 4.5, 2.078751564025879),
    (10000.0, 4.5, -2.078751564025879), (8304.0, 1.5, 4.441776752471924),
    (2076.0, 4.5, 1.479111671447754), (4152.0, 4.5, -1.479111671447754),
    (16608.0, 0.1, 1.465786337852478), (16380.0, 1.0, 17.286914825439453),
    (1045.0439453125, 0.9, 3.2400002479553223), (4209.66015625, 1.2, 4.66746711730957),
    (8435.7001953125, 2.0, -4.66746711730957), (255.9375, 4.5, 6.223289489746094),
    (12500.0, 2.3, 15.918366432189941), (775.0, 14.4, 7.219934463500977),
    (3125.0, 18.8, 5.41224479675293), (6250.0, 6.7, -7.209110260009766),
]


def analog_response(frequencies):
    """The analog curve: every peak, then the Butterworth high-pass."""
    s = 2j * np.pi * np.asarray(frequencies, dtype=float)
    response = np.ones_like(s)
    for frequency, q, gain_db in PEAKS:
        a = 10.0 ** (gain_db / 40.0)
        w = 2.0 * np.pi * frequency
        response *= (s * s + s * (a / q) * w + w * w) / (s * s + s * w / (a * q) + w * w)
    w = 2.0 * np.pi * HIGH_PASS_HZ
    return response * s * s / (s * s + s * w / HIGH_PASS_Q + w * w)


def bilinear_peak(rate, frequency, q, gain_db):
    """The framework's peak filter, in double, normalised."""
    a = 10.0 ** (gain_db / 40.0)
    omega = 2.0 * np.pi * frequency / rate
    alpha = np.sin(omega) / (2.0 * q)
    c = -2.0 * np.cos(omega)
    a0 = 1.0 + alpha / a
    return np.array([(1.0 + alpha * a) / a0, c / a0, (1.0 - alpha * a) / a0, c / a0, (1.0 - alpha / a) / a0])


def bilinear_high_pass(rate):
    """The framework's high-pass, in double, normalised."""
    n = 1.0 / np.tan(np.pi * HIGH_PASS_HZ / rate)
    c1 = 1.0 / (1.0 + n / HIGH_PASS_Q + n * n)
    return np.array([c1 * n * n, -2.0 * c1 * n * n, c1 * n * n, c1 * 2.0 * (1.0 - n * n), c1 * (1.0 - n / HIGH_PASS_Q + n * n)])


def matched_peak(rate, frequency, q, gain_db):
    """Sampled poles and a numerator that meets the analog magnitude at DC
    and at the centre, with its peak there (Vicanek 2016)."""
    w0 = 2.0 * np.pi * frequency / rate
    g = 10.0 ** (gain_db / 20.0)
    zeta = 1.0 / (2.0 * q * np.sqrt(g))
    if zeta <= 1.0:
        a1 = -2.0 * np.exp(-zeta * w0) * np.cos(np.sqrt(1.0 - zeta * zeta) * w0)
    else:
        a1 = -2.0 * np.exp(-zeta * w0) * np.cosh(np.sqrt(zeta * zeta - 1.0) * w0)
    a2 = np.exp(-2.0 * zeta * w0)
    d0, d1, d2 = (1.0 + a1 + a2) ** 2, (1.0 - a1 + a2) ** 2, -4.0 * a2
    p1 = np.sin(w0 / 2.0) ** 2
    p0 = 1.0 - p1
    r1 = (d0 * p0 + d1 * p1 + d2 * 4.0 * p0 * p1) * g * g
    r2 = (-d0 + d1 + 4.0 * (p0 - p1) * d2) * g * g
    n0 = d0
    n2 = (r1 - r2 * p1 - n0) / (4.0 * p1 * p1)
    n1 = r2 + n0 + 4.0 * (p1 - p0) * n2
    w = 0.5 * (np.sqrt(n0) + np.sqrt(max(n1, 0.0)))
    b0 = 0.5 * (w + np.sqrt(max(w * w + n2, 0.0)))
    return np.array([b0, 0.5 * (np.sqrt(n0) - np.sqrt(max(n1, 0.0))), -n2 / (4.0 * b0), a1, a2])


def fitted_band(rate):
    # 20 kHz wherever the rate carries it (at 44.1 kHz, 91 % of Nyquist).
    return 20000.0 if rate > 40000.0 else 0.45 * rate


class Fit:
    """Least squares on what is heard: the output's magnitude in dB at
    Skimming 25, 50, 75 and 100 %, against the analog curve's blended with
    the dry signal at the same Skimming. The blends with the dry signal, which
    has no delay, hold the wet path's phase where it matters, and leave it
    free where it does not."""

    SKIMMINGS = (0.25, 0.5, 0.75, 1.0)
    # Each residual is scaled by its tolerance: 1 dB for the blends, 0.5 dB at 100 %.
    WEIGHTS = (1.0, 1.0, 1.0, 2.0)

    def __init__(self, rate, fixed, free_count, beyond_weight):
        self.rate = rate
        top = fitted_band(rate)
        grid = np.unique(np.concatenate([np.geomspace(20.0, top, 700), np.linspace(0.6 * top, top, 200)]))
        self.z = np.exp(-2j * np.pi * grid / rate)
        # Above the band, up to Nyquist, the magnitude is held lightly near
        # the analog one and firmly below it plus a few decibels: nothing the
        # fit is free to do there may rise far, or the filters' rounding
        # would ring there.
        beyond = np.linspace(top, 0.9995 * rate / 2.0, 2000)[1:] if 0.9995 * rate / 2.0 > top else np.array([])
        self.z_beyond = np.exp(-2j * np.pi * beyond / rate)
        self.beyond_weight = beyond_weight
        self.excess_weight = 1.0
        self.excess_allowed = np.log(10.0 ** (EXCESS_DB / 20.0))
        self.fixed_log = sum((log_section(s, self.z) for s in fixed), np.zeros(len(grid), complex))
        analog = analog_response(grid)
        self.target_blends = [np.log(np.abs((1.0 - k) + k * analog)) for k in self.SKIMMINGS]
        self.target_beyond = np.log(np.abs(analog_response(beyond))) - sum(
            (log_section(s, self.z_beyond).real for s in fixed), np.zeros(len(beyond)))
        self.free_count = free_count

    def log_response(self, params, z):
        total = np.zeros(len(z), complex)
        for k in range(self.free_count):
            total += log_section(section_of(params[5 * k:5 * k + 5]), z)
        return total

    def residuals(self, params):
        response = np.exp(self.log_response(params, self.z) + self.fixed_log)
        parts = [w * (np.log(np.abs((1.0 - k) + k * response)) - t)
                 for k, w, t in zip(self.SKIMMINGS, self.WEIGHTS, self.target_blends)]
        if len(self.z_beyond):
            d_beyond = self.log_response(params, self.z_beyond).real - self.target_beyond
            parts.append(self.beyond_weight * d_beyond)
            parts.append(self.excess_weight * np.maximum(0.0, d_beyond - self.excess_allowed))
        r = np.concatenate(parts)
        return np.where(np.isfinite(r), r, 1e3)

    def jacobian(self, params):
        block = jacobian_block(params, self.free_count, self.z)
        response = np.exp(self.log_response(params, self.z) + self.fixed_log)
        rows = []
        for k, w in zip(self.SKIMMINGS, self.WEIGHTS):
            # d log |b| = Re (k H / b  d log H), with b = (1 - k) + k H.
            factor = k * response / ((1.0 - k) + k * response)
            rows.append(w * np.real(factor[:, None] * block))
        if len(self.z_beyond):
            beyond = jacobian_block(params, self.free_count, self.z_beyond).real
            d_beyond = self.log_response(params, self.z_beyond).real - self.target_beyond
            active = (d_beyond > self.excess_allowed)[:, None]
            rows += [self.beyond_weight * beyond, self.excess_weight * np.where(active, beyond, 0.0)]
        j = np.vstack(rows)
        return np.where(np.isfinite(j), j, 0.0)


def log_section(s, z):
    b0, b1, b2, a1, a2 = s
    return np.log(b0 + b1 * z + b2 * z * z) - np.log(1.0 + a1 * z + a2 * z * z)


# A free section's denominator is held inside the stability triangle, a
# little within its edges (poles no nearer the unit circle than about
# 0.9995, so that no resonance is narrower than the grid above the band
# can see): a2 = m tanh (u), a1 = m (1 + a2) tanh (v).
MARGIN = 0.999

# How far above the analog curve the response may rise between 20 kHz and
# Nyquist, in dB.
EXCESS_DB = 6.0


def section_of(p):
    b0, b1, b2, u, v = p
    a2 = MARGIN * np.tanh(u)
    return np.array([b0, b1, b2, MARGIN * (1.0 + a2) * np.tanh(v), a2])


def params_of(s):
    b0, b1, b2, a1, a2 = s
    limit = 1.0 - 1e-12
    u = np.arctanh(np.clip(a2 / MARGIN, -limit, limit))
    v = np.arctanh(np.clip(a1 / (MARGIN * (1.0 + MARGIN * np.tanh(u))), -limit, limit))
    return [b0, b1, b2, u, v]


def jacobian_block(params, count, z):
    j = np.zeros((len(z), 5 * count), complex)
    for k in range(count):
        b0, b1, b2, u, v = params[5 * k:5 * k + 5]
        tu = np.tanh(u)
        t = np.tanh(v)
        a2 = MARGIN * tu
        a1 = MARGIN * (1.0 + a2) * t
        numerator = b0 + b1 * z + b2 * z * z
        denominator = 1.0 + a1 * z + a2 * z * z
        da2_du = MARGIN * (1.0 - tu * tu)
        j[:, 5 * k] = 1.0 / numerator
        j[:, 5 * k + 1] = z / numerator
        j[:, 5 * k + 2] = z * z / numerator
        j[:, 5 * k + 3] = -((MARGIN * t * z + z * z) * da2_du) / denominator
        j[:, 5 * k + 4] = -(MARGIN * (1.0 + a2) * (1.0 - t * t) * z) / denominator
    return j


def to_float(s):
    return np.asarray(s, dtype=np.float32).astype(float)


def bilinear_peak_in_float(s):
    """A bilinear peak rounded so that it still passes DC unchanged: b1 and
    a1 are the same number, and b2 makes b0 + b2 equal 1 + a2 exactly (both
    differences are exact in single precision). Near z = 1 the gain below the
    section is the ratio of those tiny sums, which rounding each coefficient
    on its own would throw far off at high rates."""
    b0, b1, b2, a1, a2 = np.asarray(s, dtype=np.float32)
    b2 = np.float32(a2 - np.float32(b0 - np.float32(1.0)))
    return np.array([b0, a1, b2, a1, a2], dtype=np.float32).astype(float)


def errors(sections, rate, points=6000):
    """Largest deviation from the analog curve in dB: at Skimming 100 %, and
    of the blend with the dry signal at 25, 50 and 75 %."""
    grid = np.geomspace(20.0, fitted_band(rate), points)
    z = np.exp(-2j * np.pi * grid / rate)
    response = np.exp(sum(log_section(s, z) for s in sections))
    target = analog_response(grid)
    result = [np.max(np.abs(20.0 * np.log10(np.abs(response / target))))]
    for skimming in (0.25, 0.5, 0.75):
        blend = (1.0 - skimming) + skimming * response
        blend_target = (1.0 - skimming) + skimming * target
        result.append(np.max(np.abs(20.0 * np.log10(np.abs(blend / blend_target)))))
    return result


def largest_gain(sections, rate):
    z = np.exp(-2j * np.pi * np.linspace(1.0, 0.9999 * rate / 2.0, 100000) / rate)
    return 20.0 * np.max(np.real(sum(log_section(s, z) for s in sections))) / np.log(10.0)


def polish(sections, rate, first):
    """Nudges the rounded coefficients of the sections from the first given
    on, one unit in the last place at a time, while that lowers the squared
    error: the rounding of one section then makes up for that of another."""
    grid = np.geomspace(20.0, fitted_band(rate), 1500)
    z = np.exp(-2j * np.pi * grid / rate)
    logs = [log_section(s, z) for s in sections]
    total = sum(logs)

    analog = analog_response(grid)
    targets = [np.log(np.abs((1.0 - k) + k * analog)) for k in Fit.SKIMMINGS]

    def cost(log_total):
        response = np.exp(log_total)
        return sum(np.sum((w * (np.log(np.abs((1.0 - k) + k * response)) - t)) ** 2)
                   for k, w, t in zip(Fit.SKIMMINGS, Fit.WEIGHTS, targets))

    best = cost(total)
    for _ in range(6):
        improved = False
        for k in range(first, len(sections)):
            for c in range(5):
                for step in (1, -1):
                    trial = np.array(sections[k], dtype=np.float32)
                    trial[c] = np.nextafter(trial[c], np.float32(np.inf * step))
                    trial = trial.astype(float)
                    trial_log = log_section(trial, z)
                    if np.max(np.abs(np.roots([1.0, trial[3], trial[4]]))) >= 1.0:
                        continue
                    trial_cost = cost(total - logs[k] + trial_log)
                    if trial_cost < best:
                        total = total - logs[k] + trial_log
                        logs[k] = trial_log
                        sections[k] = trial
                        best = trial_cost
                        improved = True
        if not improved:
            break
    return sections


def paired(sections, rate):
    """Gives each denominator the numerator that keeps its section nearest
    unity gain, the product unchanged (the same numbers, only moved). A
    fitted resonance and the zeros that tame it may end up in two sections;
    between them the signal would rise by a hundred dB and more, and the
    filters' rounding with it."""
    from scipy.optimize import linear_sum_assignment
    z = np.exp(-2j * np.pi * np.linspace(1.0, 0.9995 * rate / 2.0, 4000) / rate)
    numerators = [np.log(np.abs(s[0] + s[1] * z + s[2] * z * z)) for s in sections]
    denominators = [np.log(np.abs(1.0 + s[3] * z + s[4] * z * z)) for s in sections]
    cost = np.array([[np.max(np.abs(n - d)) for n in numerators] for d in denominators])
    rows, columns = linear_sum_assignment(cost)
    return [np.array([sections[c][0], sections[c][1], sections[c][2], sections[r][3], sections[r][4]]) for r, c in zip(rows, columns)]


def largest_partial_gain(sections, rate):
    z = np.exp(-2j * np.pi * np.linspace(1.0, 0.9995 * rate / 2.0, 20000) / rate)
    total = np.zeros(len(z))
    largest = -np.inf
    for s in sections:
        total = total + log_section(s, z).real
        largest = max(largest, np.max(total))
    return 20.0 * largest / np.log(10.0)


def pole_frequency(s):
    poles = np.roots([1.0, s[3], s[4]])
    return np.max(np.abs(np.angle(poles))) if len(poles) else 0.0


# How firmly the response above the band is held near the analog one. The
# least squares find a good minimum with one or the other depending on the
# rate, so both are tried and the closer result kept.
BEYOND_WEIGHTS = (0.01, 0.05)


def fit_rate(rate):
    candidates = [fit_rate_with(rate, weight) for weight in BEYOND_WEIGHTS]
    # The worst of the four deviations, each against its tolerance.
    return min(candidates, key=lambda sections: max(e / t for e, t in zip(errors(sections, rate), (0.5, 1.0, 1.0, 1.0))))


def fit_rate_with(rate, beyond_weight):
    fixed = [bilinear_high_pass(rate)]
    free = []
    for frequency, q, gain_db in PEAKS:
        if frequency < rate / 64.0:
            fixed.append(bilinear_peak_in_float(bilinear_peak(rate, frequency, q, gain_db)))
        else:
            free.append(matched_peak(rate, frequency, q, gain_db))
    # The slots the curve leaves flat start as sections that pass the signal
    # unchanged, their poles spread over the top of the band.
    while len(fixed) + len(free) < NUM_SECTIONS:
        r = 0.3 + 0.01 * len(free)
        flat = np.array([1.0, -2.0 * r * np.cos(2.5 - 0.02 * len(free)), r * r])
        free.append(np.array([flat[0], flat[1], flat[2], flat[1], flat[2]]))

    fixed = [to_float(s) for s in fixed]
    fit = Fit(rate, fixed, len(free), beyond_weight)
    start = np.concatenate([params_of(s) for s in free])
    solution = least_squares(fit.residuals, start, jac=fit.jacobian, method="lm", max_nfev=1500, xtol=1e-15, ftol=1e-15)
    free = [to_float(section_of(solution.x[5 * k:5 * k + 5])) for k in range(len(free))]
    # The high-pass keeps its exact double zero at DC.
    sections = polish(fixed + free, rate, 1)
    return sorted(paired(sections, rate), key=pole_frequency)


def write(path, fitted):
    lines = ["// Written by tools/fit-analog-curve/fit-analog-curve.py: do not edit.",
             "// Each rate's forty-one sections in the order they run: b0, b1, b2, a1, a2."]
    for rate, sections in sorted(fitted, key=lambda entry: entry[0]):
        lines.append("{ %.1f," % rate)
        lines.append("  { {")
        for s in sections:
            lines.append("      { " + ", ".join("%.9gf" % np.float32(c) for c in s) + " },")
        lines.append("  } } },")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("output", nargs="?", default=os.path.join(here, "..", "..", "source", "curve", "AnalogFittedSections.inc"))
    parser.add_argument("--rates", default=",".join(str(r) for r in RATES))
    args = parser.parse_args()

    fitted = []
    for rate in (int(r) for r in args.rates.split(",")):
        started = time.time()
        sections = fit_rate(rate)
        e = errors(sections, rate)
        print("%6d Hz: %.3f dB at 100 %%, blend %.3f / %.3f / %.3f dB at 25 / 50 / 75 %%, at most %.1f dB up to Nyquist, "
              "%.1f dB inside the chain (%.0f s)"
              % (rate, e[0], e[1], e[2], e[3], largest_gain(sections, rate), largest_partial_gain(sections, rate),
                 time.time() - started), flush=True)
        fitted.append((rate, sections))
    write(args.output, fitted)


if __name__ == "__main__":
    sys.exit(main())
