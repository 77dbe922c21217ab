#!/usr/bin/env python3
"""Synthesise every Pelmora sound effect and the background music.

Usage (from anywhere):

    python3 tools/make_sounds.py

Reads assets/cfg/sound.tsv to learn which files the game expects and writes
one 16-bit mono PCM WAV per row into assets/Sounds/.  Only the standard
library is used and every random choice comes from a generator seeded with
the sound's own name, so the output is byte-for-byte identical on every run.

All levels are set at the end: each sound is scaled so that its short-term
(K-weighted) loudness hits a common target, never letting a peak go above
-3 dBFS.  The music is rendered into a circular buffer: notes, echoes and
reverb tails that run past the last sample wrap around onto the first ones,
so the file loops without a seam and needs no fades.
"""

import base64
import json
import math
import os
import random
import struct
import sys
import wave

SR = 44100          # sound effects
MUSIC_SR = 22050    # background music (keeps the file small)
TWO_PI = 2.0 * math.pi
PEAK = 10 ** (-3.0 / 20.0)      # -3 dBFS ceiling
TARGET_LOUDNESS = -13.0         # short-term K-weighted loudness target (dB)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "assets", "cfg", "sound.tsv")
SETTINGS = os.path.join(ROOT, "assets", "settings.json")
OUT_DIR = os.path.join(ROOT, "assets", "Sounds")


# ---------------------------------------------------------------------------
# Small DSP toolkit
# ---------------------------------------------------------------------------

def secs(t, sr=SR):
    return int(round(t * sr))


def midi(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def silence(dur, sr=SR):
    return [0.0] * secs(dur, sr)


def mix(dst, src, at=0.0, gain=1.0, sr=SR, wrap=False):
    """Add src into dst starting at `at` seconds (or samples when int)."""
    off = at if isinstance(at, int) else secs(at, sr)
    n = len(dst)
    if wrap:
        for i, v in enumerate(src):
            dst[(off + i) % n] += v * gain
    else:
        end = min(n, off + len(src))
        for i in range(max(0, off), end):
            dst[i] += src[i - off] * gain
    return dst


def shape(x, attack, release, sr=SR):
    """Raised-cosine fade in and fade out, in place."""
    n = len(x)
    a = min(n, max(1, secs(attack, sr)))
    r = min(n, max(1, secs(release, sr)))
    for i in range(a):
        x[i] *= 0.5 - 0.5 * math.cos(math.pi * (i + 0.5) / a)
    for i in range(r):
        x[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * (i + 0.5) / r)
    return x


def decay(x, tau, sr=SR, hold=0.0):
    """Exponential decay envelope (time constant tau) after an optional hold."""
    m = math.exp(-1.0 / (tau * sr))
    h = secs(hold, sr)
    g = 1.0
    for i in range(h, len(x)):
        x[i] *= g
        g *= m
    return x


def envelope(x, points, sr=SR):
    """Piecewise-linear gain envelope; points = [(time, gain), ...]."""
    n = len(x)
    pts = [(secs(t, sr), g) for t, g in points]
    for j in range(len(pts) - 1):
        i0, g0 = pts[j]
        i1, g1 = pts[j + 1]
        span = max(1, i1 - i0)
        for i in range(max(0, i0), min(n, i1)):
            x[i] *= g0 + (g1 - g0) * (i - i0) / span
    last_i, last_g = pts[-1]
    for i in range(max(0, last_i), n):
        x[i] *= last_g
    return x


def note(freq, dur, partials, sr=SR, attack=0.002, release=0.02, tau_scale=1.0):
    """Sum of exponentially decaying sine partials at fixed pitch.

    partials = [(ratio, amplitude, decay_time_or_0_for_sustain), ...].
    Each partial is a two-pole resonator recurrence, which is cheap.
    """
    n = secs(dur, sr)
    out = [0.0] * n
    nyq = 0.45 * sr
    for ratio, amp, tau in partials:
        f = freq * ratio
        if f >= nyq or amp == 0.0:
            continue
        w = TWO_PI * f / sr
        r = math.exp(-1.0 / (tau * tau_scale * sr)) if tau else 1.0
        c = 2.0 * r * math.cos(w)
        r2 = r * r
        y1 = -amp * math.sin(w) / r
        y2 = -amp * math.sin(2.0 * w) / r2
        for i in range(n):
            y = c * y1 - r2 * y2
            out[i] += y
            y2 = y1
            y1 = y
    return shape(out, attack, release, sr)


def glide(freq_fn, dur, partials, sr=SR, attack=0.002, release=0.02):
    """Like note() but the pitch follows freq_fn(t) (Hz, t in seconds)."""
    n = secs(dur, sr)
    ph = [0.0] * n
    p = 0.0
    k = TWO_PI / sr
    inv = 1.0 / sr
    fmax = 0.0
    for i in range(n):
        ph[i] = p
        f = freq_fn(i * inv)
        if f > fmax:
            fmax = f
        p += k * f
    out = [0.0] * n
    sin = math.sin
    for ratio, amp, tau in partials:
        if ratio * fmax >= 0.45 * sr or amp == 0.0:
            continue
        m = math.exp(-1.0 / (tau * sr)) if tau else 1.0
        a = amp
        for i in range(n):
            out[i] += a * sin(ratio * ph[i])
            a *= m
    return shape(out, attack, release, sr)


def white(dur, rng, sr=SR):
    u = rng.uniform
    return [u(-1.0, 1.0) for _ in range(secs(dur, sr))]


def svf(x, fc, q=0.707, mode="lp", sr=SR):
    """State-variable filter (trapezoidal).  fc is Hz or a function of t."""
    n = len(x)
    out = [0.0] * n
    k = 1.0 / q
    ic1 = ic2 = 0.0
    varying = callable(fc)
    lim = 0.49 * sr

    def coefs(f):
        f = min(max(f, 10.0), lim)
        g = math.tan(math.pi * f / sr)
        a1 = 1.0 / (1.0 + g * (g + k))
        a2 = g * a1
        return a1, a2, g * a2

    a1, a2, a3 = coefs(fc(0.0) if varying else fc)
    inv = 1.0 / sr
    for i in range(n):
        if varying and (i & 15) == 0:
            a1, a2, a3 = coefs(fc(i * inv))
        v0 = x[i]
        v3 = v0 - ic2
        v1 = a1 * ic1 + a2 * v3
        v2 = ic2 + a2 * ic1 + a3 * v3
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        if mode == "lp":
            out[i] = v2
        elif mode == "bp":
            out[i] = k * v1
        else:
            out[i] = v0 - k * v1 - v2
    return out


def onepole_lp(x, fc, sr=SR):
    a = math.exp(-TWO_PI * fc / sr)
    b = 1.0 - a
    y = 0.0
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        y = b * v + a * y
        out[i] = y
    return out


def dc_block(x, sr=SR, fc=8.0):
    r = math.exp(-TWO_PI * fc / sr)
    out = [0.0] * len(x)
    px = py = 0.0
    for i, v in enumerate(x):
        py = v - px + r * py
        px = v
        out[i] = py
    return out


def reverb(x, sr=SR, room=0.78, damp=0.35, wet=0.22, size=1.0, circular=False):
    """A small Schroeder/Moorer style room: four damped combs + two allpasses.

    With circular=True the buffer is treated as one lap of an endless loop:
    the last few seconds are run through first so the tail that belongs at
    the start of the loop is already present.
    """
    scale = sr / 44100.0 * size
    comb_d = [int(d * scale) for d in (1116, 1188, 1277, 1356)]
    ap_d = [int(d * scale) for d in (556, 441)]
    n = len(x)
    if circular:
        warm = min(n, secs(3.0, sr))
        src = x[n - warm:] + x
    else:
        warm = 0
        src = x
    m = len(src)
    acc = [0.0] * m
    for d in comb_d:
        line = [0.0] * d
        idx = 0
        store = 0.0
        for i in range(m):
            o = line[idx]
            store = o * (1.0 - damp) + store * damp
            line[idx] = src[i] * 0.25 + store * room
            acc[i] += o
            idx += 1
            if idx == d:
                idx = 0
    for d in ap_d:
        line = [0.0] * d
        idx = 0
        for i in range(m):
            b = line[idx]
            v = acc[i]
            line[idx] = v + b * 0.5
            acc[i] = b - v
            idx += 1
            if idx == d:
                idx = 0
    dry = 1.0 - wet * 0.5
    return [src[warm + i] * dry + acc[warm + i] * wet for i in range(n)]


def soft_clip(x, drive=1.5):
    t = math.tanh(drive)
    return [math.tanh(drive * v) / t for v in x]


# Instrument partial sets: (ratio, amplitude, decay seconds)
GLOCK = [(1.0, 1.0, 0.55), (2.76, 0.30, 0.20), (5.40, 0.14, 0.09), (8.93, 0.06, 0.04)]
CHIME = [(1.0, 1.0, 0.45), (2.0, 0.28, 0.25), (3.0, 0.10, 0.14), (4.16, 0.05, 0.07)]
MARIMBA = [(1.0, 1.0, 0.42), (3.93, 0.20, 0.05), (9.2, 0.04, 0.012)]


def pluck_partials(bright, tau=0.45, count=10):
    """Harmonic plucked-string partials; bright in 0..1 opens up the top."""
    tilt = 2.2 - 1.3 * bright
    return [(float(k), 1.0 / k ** tilt, tau / (1.0 + 0.35 * (k - 1)))
            for k in range(1, count + 1)]


def saw_partials(count=9):
    return [(float(k), 1.0 / k, 0) for k in range(1, count + 1)]


def clicks(dur, times_amps, rng, lo=1500.0, hi=6000.0, length=0.002, sr=SR):
    """Tiny band-passed noise ticks: crackle, splinters, glitter."""
    out = silence(dur, sr)
    for t, a in times_amps:
        ln = length * rng.uniform(0.5, 1.5)
        tick = white(ln, rng, sr)
        tick = svf(tick, rng.uniform(lo, hi), 1.2, "bp", sr)
        shape(tick, 0.0003, ln * 0.7, sr)
        mix(out, tick, t, a, sr)
    return out


# ---------------------------------------------------------------------------
# Interface and result sounds
# ---------------------------------------------------------------------------

def s_click():
    rng = random.Random("click")
    out = silence(0.09)
    pop = glide(lambda t: 560.0 + 900.0 * math.exp(-t / 0.008), 0.09,
                [(1.0, 1.0, 0.03), (2.0, 0.12, 0.01)], attack=0.0008, release=0.02)
    mix(out, pop)
    mix(out, note(380.0, 0.06, [(1.0, 1.0, 0.018)], attack=0.001, release=0.015), 0.0, 0.35)
    tick = svf(white(0.004, rng), 3500.0, 0.8, "bp")
    shape(tick, 0.0004, 0.003)
    mix(out, tick, 0.0, 0.12)
    return out


def s_start():
    rng = random.Random("start")
    out = silence(0.8)
    lead = [(1.0, 1.0, 0.0), (2.0, 0.22, 0.0), (3.0, 0.28, 0.0), (5.0, 0.10, 0.0), (7.0, 0.04, 0.0)]
    run = [72, 74, 76, 79, 81]
    for i, m in enumerate(run):
        tone = note(midi(m), 0.16, lead, attack=0.004, release=0.09)
        decay(tone, 0.08)
        mix(out, tone, i * 0.055, 0.55)
    # landing note with a touch of vibrato and a bell an octave up
    top = midi(84)
    land = glide(lambda t: top * (1.0 + 0.006 * math.sin(TWO_PI * 6.0 * t) * min(1.0, t / 0.15)),
                 0.5, [(1.0, 1.0, 0.3), (2.0, 0.22, 0.2), (3.0, 0.25, 0.12), (5.0, 0.08, 0.06)],
                 attack=0.005, release=0.12)
    mix(out, land, 0.275, 0.7)
    mix(out, note(midi(96), 0.5, GLOCK, attack=0.001, release=0.1), 0.28, 0.22)
    mix(out, note(midi(91), 0.5, GLOCK, attack=0.001, release=0.1), 0.30, 0.14)
    swish = svf(white(0.32, rng), lambda t: 600.0 * (9.0 ** (t / 0.3)), 1.5, "bp")
    envelope(swish, [(0.0, 0.0), (0.25, 1.0), (0.32, 0.0)])
    mix(out, swish, 0.0, 0.18)
    return reverb(out, wet=0.18)


def s_fail():
    out = silence(1.2)
    soft = [(1.0, 1.0, 0.0), (2.0, 0.22, 0.0), (3.0, 0.07, 0.0)]
    phrase = [(76, 0.00, 0.30), (74, 0.24, 0.30), (71, 0.48, 0.30)]
    for m, t, d in phrase:
        tone = note(midi(m), d, soft, attack=0.03, release=0.12)
        decay(tone, 0.35)
        mix(out, tone, t, 0.5)
    last = midi(69)

    def sag(t):
        vib = 0.008 * math.sin(TWO_PI * 5.0 * t) * min(1.0, t / 0.2)
        return last * (1.0 + vib) * (1.0 - 0.012 * min(1.0, t / 0.45))

    tail = glide(sag, 0.5, soft, attack=0.04, release=0.2)
    decay(tail, 0.45)
    mix(out, tail, 0.70, 0.55)
    for m in (57, 60, 64):      # quiet A minor underneath the last note
        pad = note(midi(m), 0.5, [(1.0, 1.0, 0.0), (2.0, 0.1, 0.0)], attack=0.08, release=0.25)
        mix(out, pad, 0.70, 0.12)
    return reverb(out, wet=0.2)


def brass(freq, dur, bright=1.0):
    tone = note(freq, dur, saw_partials(9), attack=0.012, release=0.05)
    cut = freq * (2.0 + 4.0 * bright)
    return svf(tone, lambda t: cut * (0.45 + 0.55 * math.exp(-t / 0.12)) + freq, 0.8, "lp")


def s_win():
    rng = random.Random("win")
    out = silence(1.5)
    line = [(67, 0.00, 0.11), (72, 0.11, 0.11), (76, 0.22, 0.11), (79, 0.33, 0.22),
            (76, 0.56, 0.11)]
    for m, t, d in line:
        mix(out, brass(midi(m), d + 0.04), t, 0.45)
    final = brass(midi(79), 0.82, 1.2)
    decay(final, 0.6, hold=0.15)
    shape(final, 0.01, 0.25)
    mix(out, final, 0.67, 0.5)
    for m, g in ((64, 0.28), (72, 0.3), (48, 0.35)):
        chord = brass(midi(m), 0.82, 0.6)
        decay(chord, 0.6, hold=0.15)
        shape(chord, 0.01, 0.25)
        mix(out, chord, 0.67, g)
    for m, t in ((91, 0.68), (96, 0.74), (100, 0.80)):
        mix(out, note(midi(m), 0.6, GLOCK, attack=0.001, release=0.1), t, 0.16)
    shimmer = svf(white(0.8, rng), 7000.0, 0.7, "hp")
    envelope(shimmer, [(0.0, 0.0), (0.02, 1.0), (0.8, 0.0)])
    decay(shimmer, 0.2)
    mix(out, shimmer, 0.67, 0.05)
    return reverb(out, wet=0.2)


def s_cheer():
    rng = random.Random("cheer")
    out = silence(1.5)
    scale = [84, 88, 91, 96, 100, 103, 108]
    t = 0.0
    for m in scale:                                   # sparkle run up
        mix(out, note(midi(m), 0.5, GLOCK, attack=0.001, release=0.1), t, 0.32)
        t += 0.045
    pent = [96, 98, 100, 103, 105, 108]
    while t < 1.05:                                   # twinkles thinning out
        m = rng.choice(pent)
        g = 0.26 * (1.0 - t / 1.2)
        mix(out, note(midi(m), 0.35, GLOCK, attack=0.001, release=0.1), t, g)
        t += rng.uniform(0.05, 0.11) * (1.0 + t)
    # "applause": many tiny band-passed claps with a swelling then fading density
    crowd = silence(1.5)
    for _ in range(420):
        ct = rng.uniform(0.0, 1.4) ** 1.3
        level = min(1.0, ct / 0.15) * math.exp(-ct / 0.55)
        ln = rng.uniform(0.004, 0.012)
        clap = svf(white(ln, rng), rng.uniform(900.0, 2600.0), 1.4, "bp")
        shape(clap, 0.0005, ln * 0.8)
        mix(crowd, clap, ct, level * rng.uniform(0.4, 1.0))
    mix(out, crowd, 0.0, 0.7)
    air = svf(white(1.5, rng), 6000.0, 0.7, "hp")
    envelope(air, [(0.0, 0.0), (0.15, 1.0), (1.5, 0.0)])
    decay(air, 0.5)
    mix(out, air, 0.0, 0.05)
    return reverb(out, wet=0.2)


def star_chime(base, extra):
    rng = random.Random("star%d" % base)
    out = silence(0.5)
    mix(out, note(midi(base), 0.5, GLOCK, attack=0.001, release=0.1, tau_scale=0.4), 0.0, 0.75)
    mix(out, note(midi(base + 12), 0.45, CHIME, attack=0.001, release=0.1, tau_scale=0.4),
        0.025, 0.25)
    if extra:
        mix(out, note(midi(base + 19), 0.4, GLOCK, attack=0.001, release=0.1, tau_scale=0.4),
            0.06, 0.2)
    sparkle = svf(white(0.12, rng), 8000.0, 0.7, "hp")
    shape(sparkle, 0.002, 0.1)
    decay(sparkle, 0.035)
    mix(out, sparkle, 0.0, 0.08)
    return reverb(out, wet=0.22)


def s_star1():
    return star_chime(84, False)


def s_star2():
    return star_chime(88, False)


def s_star3():
    return star_chime(91, True)


def praise(notes, dur, bright, step, sparkle=0.0):
    rng = random.Random("praise%d" % len(notes))
    out = silence(dur)
    parts = pluck_partials(bright, tau=0.4)
    for i, m in enumerate(notes):
        last = i == len(notes) - 1
        ln = dur - i * step
        tone = note(midi(m), ln, parts, attack=0.0015, release=0.08,
                    tau_scale=1.8 if last else 1.0)
        mix(out, tone, i * step, 0.42)
        if bright > 0.6:
            oct_ = note(midi(m + 12), ln, [(1.0, 1.0, 0.25 if last else 0.1)],
                        attack=0.002, release=0.08)
            mix(out, oct_, i * step, 0.12 * bright)
    if sparkle:
        t0 = (len(notes) - 1) * step
        for j, m in enumerate((98, 102, 105, 110)):
            mix(out, note(midi(m), dur - t0 - j * 0.04, GLOCK, attack=0.001, release=0.08),
                t0 + j * 0.04, 0.13 * sparkle)
        glitter = clicks(dur, [(t0 + rng.uniform(0.0, dur - t0 - 0.08),
                                rng.uniform(0.2, 1.0)) for _ in range(18)], rng, 5000.0, 12000.0)
        mix(out, glitter, 0.0, 0.3 * sparkle)
    return reverb(out, wet=0.18)


def s_nice():
    return praise([81, 86], 0.4, 0.35, 0.08)


def s_great():
    return praise([78, 81, 86], 0.55, 0.55, 0.08)


def s_excellent():
    return praise([74, 78, 81, 86], 0.7, 0.75, 0.075, sparkle=0.5)


def s_amazing():
    return praise([74, 78, 81, 86, 90], 0.9, 0.95, 0.07, sparkle=1.0)


def s_coin():
    rng = random.Random("coin")
    out = silence(0.3)
    metal = [(1.0, 1.0, 0.09), (1.003, 0.6, 0.12), (2.42, 0.35, 0.05),
             (3.17, 0.25, 0.04), (4.56, 0.12, 0.025)]
    mix(out, note(midi(91), 0.1, metal, attack=0.0005, release=0.03), 0.0, 0.45)
    metal2 = [(r, a, tau * 2.2) for r, a, tau in metal]
    mix(out, note(midi(98), 0.26, metal2, attack=0.0005, release=0.06), 0.045, 0.55)
    ch = svf(white(0.03, rng), 9000.0, 0.7, "hp")
    shape(ch, 0.0005, 0.025)
    decay(ch, 0.008)
    mix(out, ch, 0.0, 0.2)
    mix(out, ch, 0.045, 0.15)
    return out


def s_chest_star():
    rng = random.Random("chest_star")
    out = silence(0.7)
    for m, g in ((72, 0.35), (79, 0.25), (84, 0.18)):
        mix(out, note(midi(m), 0.7, CHIME, attack=0.004, release=0.15, tau_scale=1.5), 0.0, g)
    pent = [96, 98, 100, 103, 105, 108, 110]
    t = 0.03
    k = 0
    while t < 0.5:
        m = pent[(k * 3 + rng.randrange(3)) % len(pent)]
        g = 0.2 * (1.0 - t / 0.65)
        mix(out, note(midi(m), 0.22, GLOCK, attack=0.001, release=0.08), t, g)
        t += rng.uniform(0.025, 0.045)
        k += 1
    whoosh = svf(white(0.25, rng), lambda t: 2000.0 * (4.0 ** (t / 0.25)), 1.2, "bp")
    envelope(whoosh, [(0.0, 0.0), (0.12, 1.0), (0.25, 0.0)])
    mix(out, whoosh, 0.0, 0.1)
    return reverb(out, wet=0.25)


# ---------------------------------------------------------------------------
# Board sounds
# ---------------------------------------------------------------------------

def s_clear():
    rng = random.Random("clear")
    out = silence(0.4)
    times = [0.0, 0.035, 0.08, 0.12, 0.17, 0.22, 0.27]
    for i, t in enumerate(times):
        f0 = rng.uniform(520.0, 900.0) * (1.0 + 0.06 * i)
        bub = glide(lambda tt, f0=f0: f0 * (1.0 + 1.2 * min(1.0, tt / 0.035)), 0.07,
                    [(1.0, 1.0, 0.022), (2.0, 0.08, 0.01)], attack=0.0015, release=0.02)
        mix(out, bub, t + rng.uniform(0.0, 0.012), 0.5 * (1.0 - 0.08 * i))
        pop = svf(white(0.006, rng), 2500.0, 1.0, "bp")
        shape(pop, 0.0005, 0.004)
        mix(out, pop, t, 0.08)
    return out


def s_fall():
    rng = random.Random("fall")
    out = silence(0.2)
    thud = glide(lambda t: 125.0 + 150.0 * math.exp(-t / 0.02), 0.2,
                 [(1.0, 1.0, 0.07), (2.0, 0.3, 0.035), (3.0, 0.1, 0.015)],
                 attack=0.0015, release=0.05)
    mix(out, thud, 0.0, 0.9)
    tap = svf(white(0.02, rng), 700.0, 0.9, "lp")
    shape(tap, 0.001, 0.015)
    decay(tap, 0.006)
    mix(out, tap, 0.0, 0.35)
    return out


def link_note(step):
    scale = [72, 74, 76, 77, 79, 81, 83]
    f = midi(scale[step])
    parts = [(1.0, 1.0, 0.2), (2.0, 0.3, 0.09), (3.0, 0.12, 0.05), (4.0, 0.06, 0.03)]
    out = silence(0.25)
    mix(out, note(f, 0.25, parts, attack=0.0015, release=0.06), 0.0, 0.7)
    mix(out, note(f * 2.0, 0.2, [(1.0, 1.0, 0.07)], attack=0.001, release=0.05), 0.0, 0.12)
    return out


def s_add_moves():
    rng = random.Random("add_moves")
    out = silence(0.6)
    whoosh = svf(white(0.38, rng), lambda t: 300.0 * (16.0 ** (t / 0.35)), 2.0, "bp")
    envelope(whoosh, [(0.0, 0.0), (0.28, 1.0), (0.38, 0.0)])
    mix(out, whoosh, 0.0, 0.55)
    ding = note(midi(88), 0.32, CHIME, attack=0.001, release=0.1)
    mix(out, ding, 0.28, 0.6)
    mix(out, note(midi(100), 0.3, GLOCK, attack=0.001, release=0.1), 0.28, 0.15)
    return reverb(out, wet=0.15)


def s_ice_break():
    rng = random.Random("ice_break")
    out = silence(0.4)
    for t, g in ((0.0, 1.0), (0.028, 0.6)):
        crack = svf(white(0.012, rng), 2500.0, 0.7, "hp")
        shape(crack, 0.0004, 0.009)
        mix(out, crack, t, 0.35 * g)
    for _ in range(9):
        f = rng.uniform(2600.0, 6500.0)
        t = rng.uniform(0.0, 0.2) ** 1.4 * 2.0
        tink = note(f, 0.14, [(1.0, 1.0, rng.uniform(0.03, 0.07)), (1.58, 0.4, 0.03),
                              (2.31, 0.2, 0.02)], attack=0.0005, release=0.03)
        mix(out, tink, min(t, 0.25), rng.uniform(0.12, 0.25))
    crunch = clicks(0.4, [(rng.uniform(0.0, 0.12), rng.uniform(0.3, 1.0)) for _ in range(30)],
                    rng, 2500.0, 7000.0, 0.0015)
    mix(out, crunch, 0.0, 0.35)
    return reverb(out, wet=0.15, size=0.6)


def s_floor_clear():
    rng = random.Random("floor_clear")
    out = silence(0.35)
    tile = [(1.0, 1.0, 0.05), (2.34, 0.6, 0.028), (3.71, 0.3, 0.016)]
    mix(out, note(620.0, 0.12, tile, attack=0.0008, release=0.03), 0.0, 0.6)
    knock = svf(white(0.01, rng), 1500.0, 1.0, "bp")
    shape(knock, 0.0005, 0.008)
    mix(out, knock, 0.0, 0.25)
    for m, t, g in ((96, 0.02, 0.26), (103, 0.05, 0.18)):
        bell = note(midi(m), 0.3, GLOCK, attack=0.004, release=0.08)
        mix(out, bell, t, g)
    air = svf(white(0.3, rng), 7500.0, 0.7, "hp")
    envelope(air, [(0.0, 0.0), (0.03, 1.0), (0.3, 0.0)])
    for i in range(len(air)):                          # twinkly tremolo
        air[i] *= 0.6 + 0.4 * math.sin(TWO_PI * 22.0 * i / SR)
    mix(out, air, 0.02, 0.05)
    return out


def s_dot_to_tool():
    rng = random.Random("dot_to_tool")
    out = silence(0.6)
    rise = glide(lambda t: 420.0 * (4.0 ** min(1.0, t / 0.4)) *
                 (1.0 + 0.02 * math.sin(TWO_PI * 9.0 * t)), 0.5,
                 [(1.0, 1.0, 0.0), (2.0, 0.3, 0.0), (3.0, 0.1, 0.0)], attack=0.05, release=0.15)
    envelope(rise, [(0.0, 0.4), (0.3, 1.0), (0.5, 0.5)])
    mix(out, rise, 0.0, 0.3)
    for i, m in enumerate((84, 88, 91, 96, 100)):
        mix(out, note(midi(m), 0.6 - 0.12 - i * 0.06, GLOCK, attack=0.001, release=0.08),
            0.12 + i * 0.06, 0.25)
    glitter = clicks(0.6, [(rng.uniform(0.1, 0.5), rng.uniform(0.2, 1.0)) for _ in range(25)],
                     rng, 6000.0, 12000.0)
    mix(out, glitter, 0.0, 0.25)
    return reverb(out, wet=0.22)


def splinter_noise(dur, rng, centre=1100.0, grain=0.004):
    """Crunchy grainy noise: band-passed noise chopped into random-level grains."""
    x = svf(white(dur, rng), centre, 1.0, "bp")
    step = max(1, secs(grain))
    lvl = 1.0
    for i in range(len(x)):
        if i % step == 0:
            lvl = rng.uniform(0.15, 1.0) ** 2
        x[i] *= lvl
    x = onepole_lp(x, 6000.0)
    return shape(x, 0.002, dur * 0.4)


def wood_knock(f0, dur, rng):
    wood = [(1.0, 1.0, 0.05), (2.27, 0.5, 0.025), (3.85, 0.25, 0.012)]
    out = note(f0, dur, wood, attack=0.0006, release=0.02)
    hit = svf(white(0.008, rng), 1200.0, 0.9, "bp")
    shape(hit, 0.0004, 0.006)
    return mix(out, hit, 0.0, 0.5)


def s_box_break():
    rng = random.Random("box_break")
    out = silence(0.35)
    mix(out, wood_knock(330.0, 0.12, rng), 0.0, 0.45)
    mix(out, wood_knock(430.0, 0.12, rng), 0.055, 0.35)
    thump = glide(lambda t: 80.0 + 60.0 * math.exp(-t / 0.02), 0.12,
                  [(1.0, 1.0, 0.04)], attack=0.001, release=0.03)
    mix(out, thump, 0.0, 0.4)
    splinters = clicks(0.35, [(0.06 + rng.uniform(0.0, 0.2) ** 1.5 * 2.2,
                               rng.uniform(0.3, 1.0)) for _ in range(45)],
                       rng, 800.0, 2800.0, 0.004)
    decay(splinters, 0.12, hold=0.06)
    mix(out, splinters, 0.0, 0.8)
    crunch = svf(white(0.2, rng), 650.0, 1.5, "bp")
    shape(crunch, 0.002, 0.08)
    decay(crunch, 0.07)
    mix(out, crunch, 0.03, 0.7)
    grit = splinter_noise(0.26, rng)
    decay(grit, 0.07, hold=0.03)
    mix(out, grit, 0.02, 2.8)
    return out


def s_bomb():
    rng = random.Random("bomb")
    out = silence(0.9)
    boom = glide(lambda t: 42.0 + 85.0 * math.exp(-t / 0.07), 0.9,
                 [(1.0, 1.0, 0.3), (2.0, 0.35, 0.14), (3.0, 0.12, 0.06)],
                 attack=0.002, release=0.2)
    mix(out, boom, 0.0, 0.8)
    body = svf(white(0.9, rng), lambda t: 150.0 + 2400.0 * math.exp(-t / 0.09), 0.8, "lp")
    shape(body, 0.003, 0.3)
    decay(body, 0.22)
    mix(out, body, 0.0, 0.55)
    rumble = svf(white(0.9, rng), 110.0, 0.9, "lp")
    envelope(rumble, [(0.0, 0.0), (0.05, 1.0), (0.9, 0.0)])
    decay(rumble, 0.35)
    mix(out, rumble, 0.0, 1.4)
    return soft_clip(out, 1.3)


def s_hammer():
    rng = random.Random("hammer")
    out = silence(0.4)
    f0 = 175.0
    modes = [(1.0, 1.0, 0.2), (2.72, 0.45, 0.09), (4.95, 0.2, 0.04), (7.3, 0.07, 0.02)]
    body = glide(lambda t: f0 * (1.0 + 0.07 * math.exp(-t / 0.01)), 0.4, modes,
                 attack=0.0008, release=0.08)
    mix(out, body, 0.0, 0.7)
    thump = glide(lambda t: 62.0 + 60.0 * math.exp(-t / 0.015), 0.2,
                  [(1.0, 1.0, 0.07)], attack=0.001, release=0.05)
    mix(out, thump, 0.0, 0.6)
    hit = svf(white(0.01, rng), 2800.0, 0.7, "lp")
    shape(hit, 0.0004, 0.008)
    mix(out, hit, 0.0, 0.3)
    return out


def zap(dur, rng, top=5000.0, low=300.0, sweep=0.25, buzz_f=110.0):
    out = silence(dur)
    noise = svf(white(dur, rng), lambda t: low + (top - low) * math.exp(-t / (sweep / 3.0)), 5.0, "bp")
    # choppy flicker: random level every 12 ms
    step = secs(0.012)
    level = 1.0
    for i in range(len(noise)):
        if i % step == 0:
            level = rng.uniform(0.35, 1.0)
        noise[i] *= level
    decay(noise, dur * 0.35)
    mix(out, noise, 0.0, 0.8)
    jit = [rng.uniform(-1.0, 1.0) for _ in range(64)]
    buzz = glide(lambda t: buzz_f * (1.0 + 0.04 * jit[int(t * 80.0) % 64]), dur,
                 saw_partials(12), attack=0.002, release=0.05)
    buzz = svf(buzz, 2500.0, 0.7, "lp")
    decay(buzz, dur * 0.3)
    mix(out, buzz, 0.0, 0.35)
    return out


def s_lightning():
    rng = random.Random("lightning")
    out = silence(0.7)
    mix(out, zap(0.7, rng), 0.0, 0.8)
    crackle = clicks(0.7, [(rng.uniform(0.0, 0.6) ** 1.6 * 1.3, rng.uniform(0.3, 1.0))
                           for _ in range(90)], rng, 2500.0, 9000.0, 0.0015)
    mix(out, crackle, 0.0, 0.22)
    snap = svf(white(0.015, rng), 3000.0, 0.7, "hp")
    shape(snap, 0.0003, 0.012)
    mix(out, snap, 0.0, 0.2)
    return shape(out, 0.001, 0.08)


def s_poison_clear():
    rng = random.Random("poison_clear")
    out = silence(0.4)
    for i, (t, f0) in enumerate(((0.0, 950.0), (0.1, 760.0), (0.2, 600.0))):
        bloop = glide(lambda tt, f0=f0: f0 * (0.28 + 0.72 * math.exp(-tt / 0.035)), 0.13,
                      [(1.0, 1.0, 0.05), (2.0, 0.15, 0.02)], attack=0.002, release=0.03)
        mix(out, bloop, t, 0.6 - 0.08 * i)
    gurgle = svf(white(0.35, rng), lambda t: 500.0 + 300.0 * math.sin(TWO_PI * 18.0 * t), 4.0, "bp")
    envelope(gurgle, [(0.0, 0.0), (0.03, 1.0), (0.35, 0.0)])
    mix(out, gurgle, 0.0, 0.12)
    return out


def s_poison_spread():
    rng = random.Random("poison_spread")
    out = silence(0.5)
    tone = [(1.0, 1.0, 0.0), (2.0, 0.55, 0.0), (3.0, 0.35, 0.0), (4.0, 0.18, 0.0), (5.0, 0.08, 0.0)]
    for f, ph in ((110.0, 0.0), (116.54, 1.3)):
        wob = glide(lambda t, f=f, ph=ph: f * (1.0 - 0.05 * t) *
                    (1.0 + 0.035 * math.sin(TWO_PI * 6.5 * t + ph)), 0.5, tone,
                    attack=0.04, release=0.14)
        mix(out, wob, 0.0, 0.35)
    for i in range(len(out)):
        out[i] *= 0.7 + 0.3 * math.sin(TWO_PI * 6.5 * i / SR)
    out = svf(out, 1400.0, 0.9, "lp")
    gurgle = svf(white(0.5, rng), lambda t: 320.0 + 120.0 * math.sin(TWO_PI * 11.0 * t), 5.0, "bp")
    envelope(gurgle, [(0.0, 0.0), (0.1, 1.0), (0.5, 0.0)])
    mix(out, gurgle, 0.0, 0.25)
    return shape(out, 0.01, 0.06)


def s_undo():
    rng = random.Random("undo")
    out = silence(0.4)
    swoosh = svf(white(0.4, rng), lambda t: 4000.0 * (0.18 ** (t / 0.38)), 1.8, "bp")
    n = len(swoosh)
    for i in range(n):                                 # grows, then a short release
        t = i / SR
        g = (t / 0.34) ** 2 if t < 0.34 else math.exp(-(t - 0.34) / 0.015)
        swoosh[i] *= g
    mix(out, swoosh, 0.0, 0.7)
    tone = glide(lambda t: 880.0 * (0.6 ** (t / 0.38)), 0.4, [(1.0, 1.0, 0.0), (2.0, 0.2, 0.0)],
                 attack=0.01, release=0.05)
    for i in range(len(tone)):
        t = i / SR
        tone[i] *= (t / 0.34) ** 2 if t < 0.34 else math.exp(-(t - 0.34) / 0.015)
    mix(out, tone, 0.0, 0.2)
    return shape(out, 0.002, 0.03)


def s_box_lightning():
    rng = random.Random("box_lightning")
    out = silence(0.5)
    mix(out, zap(0.48, rng, top=6000.0, low=500.0, sweep=0.2, buzz_f=150.0), 0.0, 1.0)
    mix(out, wood_knock(300.0, 0.15, rng), 0.04, 0.42)
    mix(out, wood_knock(380.0, 0.12, rng), 0.075, 0.3)
    splinters = clicks(0.5, [(0.05 + rng.uniform(0.0, 0.3) ** 1.5 * 2.0, rng.uniform(0.3, 1.0))
                             for _ in range(45)], rng, 1000.0, 5000.0, 0.003)
    decay(splinters, 0.12, hold=0.05)
    mix(out, splinters, 0.0, 0.25)
    grit = splinter_noise(0.3, rng, centre=1600.0)
    decay(grit, 0.08, hold=0.04)
    mix(out, grit, 0.05, 2.2)
    return shape(out, 0.001, 0.06)


def s_fireworks():
    rng = random.Random("fireworks")
    out = silence(1.2)
    whistle = glide(lambda t: 900.0 * (2.9 ** (t / 0.45)) * (1.0 + 0.01 * math.sin(TWO_PI * 28.0 * t)),
                    0.47, [(1.0, 1.0, 0.0), (2.0, 0.08, 0.0)], attack=0.03, release=0.03)
    envelope(whistle, [(0.0, 0.3), (0.4, 1.0), (0.47, 0.7)])
    mix(out, whistle, 0.0, 0.2)
    hiss = svf(white(0.47, rng), 4000.0, 0.7, "hp")
    envelope(hiss, [(0.0, 0.0), (0.1, 1.0), (0.47, 0.4)])
    shape(hiss, 0.01, 0.02)
    mix(out, hiss, 0.0, 0.012)
    t0 = 0.48
    pop = svf(white(0.3, rng), lambda t: 300.0 + 3000.0 * math.exp(-t / 0.03), 0.7, "lp")
    shape(pop, 0.001, 0.1)
    decay(pop, 0.06)
    mix(out, pop, t0, 0.7)
    boom = glide(lambda t: 60.0 + 110.0 * math.exp(-t / 0.03), 0.35,
                 [(1.0, 1.0, 0.12), (2.0, 0.25, 0.05)], attack=0.001, release=0.08)
    mix(out, boom, t0, 0.6)
    events = []
    for _ in range(150):
        t = t0 + 0.04 + rng.random() ** 1.7 * 0.62
        events.append((t, rng.uniform(0.2, 1.0) * (1.3 - (t - t0) / 0.75)))
    crackle = clicks(1.2, events, rng, 2000.0, 9000.0, 0.0012)
    mix(out, crackle, 0.0, 0.5)
    return shape(reverb(out, wet=0.3, size=1.3), 0.001, 0.08)


def s_text_bounce():
    out = silence(0.3)
    boing = glide(lambda t: 260.0 * (1.0 + 0.35 * t) *
                  (1.0 + 0.2 * math.sin(TWO_PI * 15.0 * t) * math.exp(-t / 0.12)), 0.3,
                  [(1.0, 1.0, 0.11), (2.0, 0.4, 0.07), (3.0, 0.18, 0.05)],
                  attack=0.003, release=0.05)
    mix(out, boing, 0.0, 0.8)
    return out


# ---------------------------------------------------------------------------
# Background music: 8 bars of 4/4 at 105 bpm in C major, rendered as a loop
# ---------------------------------------------------------------------------

BPM = 105
BARS = 8


def s_music():
    sr = MUSIC_SR
    beat = sr * 60 // BPM              # 12600 samples: every grid point is exact
    eighth = beat // 2
    sixteenth = beat // 4
    bar = beat * 4
    total = bar * BARS
    rng = random.Random("music")

    lead = [0.0] * total
    keys = [0.0] * total
    low = [0.0] * total
    drums = [0.0] * total

    def put(dst, src, pos, gain):
        mix(dst, src, pos % total, gain, sr, wrap=True)

    # chords: C, Am, F, G, C, Am, Dm7, G7 (the G7 resolves into the opening C)
    chords = [[60, 64, 67], [57, 60, 64], [57, 60, 65], [55, 59, 62],
              [60, 64, 67], [57, 60, 64], [57, 60, 62, 65], [55, 59, 62, 65]]
    roots = [48, 45, 41, 43, 48, 45, 50, 43]

    # melody in eighth notes: (midi or None, length in eighths)
    melody = [
        [(76, 1), (79, 1), (84, 2), (79, 1), (76, 1), (79, 2)],
        [(81, 1), (79, 1), (76, 2), (72, 1), (74, 1), (76, 2)],
        [(77, 1), (81, 1), (84, 2), (81, 1), (79, 1), (77, 2)],
        [(74, 1), (76, 1), (79, 2), (71, 1), (74, 1), (79, 2)],
        [(76, 1), (79, 1), (84, 2), (86, 1), (84, 1), (79, 2)],
        [(81, 1), (84, 1), (88, 2), (86, 1), (84, 1), (81, 2)],
        [(77, 1), (76, 1), (74, 2), (77, 1), (81, 1), (84, 2)],
        [(83, 1), (81, 1), (79, 2), (77, 1), (74, 1), (71, 1), (74, 1)],
    ]

    # lead: marimba, with an octave bell doubling on long notes in the second half
    for b, line in enumerate(melody):
        pos = b * bar
        for m, ln in line:
            vel = 0.85 if (pos % beat) == 0 else 0.68
            vel *= rng.uniform(0.93, 1.0)
            f = midi(m)
            tone = note(f, 1.1, MARIMBA, sr, attack=0.002, release=0.3,
                        tau_scale=(523.0 / f) ** 0.5)
            put(lead, tone, pos, 0.5 * vel)
            if b >= 4 and ln >= 2:
                bell = note(f * 2.0, 0.9, GLOCK, sr, attack=0.002, release=0.3)
                put(lead, bell, pos, 0.09 * vel)
            pos += ln * eighth

    # pad: soft detuned sines, long attack, release rings into the next bar
    for b, chord in enumerate(chords):
        g = 0.07 if len(chord) == 3 else 0.055
        for m in chord:
            f = midi(m)
            for det in (0.9977, 1.0023):
                voice = note(f * det, (bar + beat * 1.5) / sr,
                             [(1.0, 1.0, 0.0), (2.0, 0.12, 0.0), (3.0, 0.03, 0.0)], sr,
                             attack=0.35, release=0.7)
                put(keys, voice, b * bar, g)

    # off-beat plucked chords, quiet
    pluck = pluck_partials(0.4, tau=0.18, count=6)
    for b, chord in enumerate(chords):
        for e in (1, 3, 5, 7):
            g = 0.045 if e in (3, 7) else 0.032
            for m in chord:
                tone = note(midi(m), 0.45, pluck, sr, attack=0.002, release=0.1)
                put(keys, tone, b * bar + e * eighth, g)

    # bass: root on 1, a pickup, fifth on 3, approach on 4
    bass_parts = [(1.0, 1.0, 0.45), (2.0, 0.45, 0.25), (3.0, 0.18, 0.12), (4.0, 0.06, 0.08)]
    for b, r in enumerate(roots):
        fifth = r + 7 if r + 7 <= 52 else r - 5
        nxt = roots[(b + 1) % BARS]
        approach = nxt - 1 if b == BARS - 1 else (r + 12 if r + 12 <= 55 else r)
        pattern = [(0, 3, r, 1.0), (3, 1, r, 0.6), (4, 2, fifth, 0.85), (6, 2, approach, 0.7)]
        for e, ln, m, v in pattern:
            tone = note(midi(m), ln * eighth / sr + 0.05, bass_parts, sr,
                        attack=0.004, release=0.06)
            put(low, tone, b * bar + e * eighth, 0.42 * v)

    # light percussion
    kick = glide(lambda t: 50.0 + 75.0 * math.exp(-t / 0.03), 0.3,
                 [(1.0, 1.0, 0.11), (2.0, 0.1, 0.05)], sr, attack=0.001, release=0.08)
    accents = [0.55, 0.22, 0.8, 0.3]
    for b in range(BARS):
        base = b * bar
        for e in (0, 4):
            put(drums, kick, base + e * eighth, 0.6)
        if b in (3, 7):
            put(drums, kick, base + 7 * eighth, 0.25)
        for e in (2, 6):
            snap = svf(white(0.09, rng, sr), 1900.0, 1.3, "bp", sr)
            shape(snap, 0.0008, 0.06, sr)
            decay(snap, 0.03, sr)
            put(drums, snap, base + e * eighth, 0.4)
            put(drums, note(820.0, 0.05, [(1.0, 1.0, 0.012)], sr, 0.0008, 0.02),
                base + e * eighth, 0.08)
        for s in range(16):
            fill = b == BARS - 1 and s >= 12
            shk = svf(white(0.06, rng, sr), 6500.0, 0.8, "hp", sr)
            shape(shk, 0.004, 0.03, sr)
            decay(shk, 0.022, sr)
            g = (0.45 if fill else accents[s % 4]) * rng.uniform(0.85, 1.0)
            put(drums, shk, base + s * sixteenth, 0.2 * g)

    # lead echo: dotted-eighth feedback delay, computed on the loop as a circle
    delay = 3 * sixteenth
    echo = [0.0] * total
    g = 1.0
    for k in range(1, 6):
        g *= 0.35
        off = k * delay
        for i in range(total):
            echo[i] += lead[(i - off) % total] * g
    warm = secs(1.0, sr)
    echo = onepole_lp(echo[-warm:] + echo, 2800.0, sr)[warm:]

    send = [lead[i] * 0.8 + keys[i] * 0.5 + echo[i] for i in range(total)]
    wet = reverb(send, sr, room=0.8, damp=0.4, wet=1.0, circular=True)
    out = [0.0] * total
    for i in range(total):
        dry = lead[i] + keys[i] + low[i] + drums[i] + echo[i] * 0.55
        out[i] = dry + (wet[i] - send[i] * 0.5) * 0.16
    # remove DC on the circle as well (warm up on the tail of the loop)
    return dc_block(out[-warm:] + out, sr, 10.0)[warm:]


# ---------------------------------------------------------------------------
# Loudness, levels and output
# ---------------------------------------------------------------------------

def biquad(x, b0, b1, b2, a1, a2):
    out = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2 = x1
        x1 = v
        y2 = y1
        y1 = y
        out[i] = y
    return out


def k_weight(x, sr):
    """Shelf + high-pass pre-filter used by broadcast loudness meters."""
    # high shelf, +4 dB above ~1.7 kHz
    gain_db, f0, q = 4.0, 1681.97, 0.7072
    a = 10 ** (gain_db / 40.0)
    w = TWO_PI * f0 / sr
    alpha = math.sin(w) / (2.0 * q)
    cw = math.cos(w)
    sa = 2.0 * math.sqrt(a) * alpha
    b0 = a * ((a + 1) + (a - 1) * cw + sa)
    b1 = -2 * a * ((a - 1) + (a + 1) * cw)
    b2 = a * ((a + 1) + (a - 1) * cw - sa)
    a0 = (a + 1) - (a - 1) * cw + sa
    a1 = 2 * ((a - 1) - (a + 1) * cw)
    a2 = (a + 1) - (a - 1) * cw - sa
    y = biquad(x, b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0)
    # high pass at 38 Hz
    f0, q = 38.13, 0.5003
    w = TWO_PI * f0 / sr
    alpha = math.sin(w) / (2.0 * q)
    cw = math.cos(w)
    a0 = 1 + alpha
    return biquad(y, (1 + cw) / 2 / a0, -(1 + cw) / a0, (1 + cw) / 2 / a0,
                  -2 * cw / a0, (1 - alpha) / a0)


def loudness(x, sr, window=0.3):
    """Loudest short-term (window-long) K-weighted level, in dB."""
    y = k_weight(x, sr)
    w = secs(window, sr)
    hop = max(1, secs(0.01, sr))
    cum = [0.0]
    s = 0.0
    for v in y:
        s += v * v
        cum.append(s)
    n = len(y)
    best = 0.0
    if n <= w:
        best = cum[n] / w
    else:
        for i in range(0, n - w + 1, hop):
            e = (cum[i + w] - cum[i]) / w
            if e > best:
                best = e
    return -0.691 + 10.0 * math.log10(max(best, 1e-12))


def limit(x, threshold, sr, lookahead=0.0015, release=0.05, circular=False):
    """Smooth look-ahead peak limiter: no sample leaves above `threshold`.

    The gain is the running minimum of the gain each sample needs (looking
    `lookahead` ahead), released exponentially and then box-averaged, so it
    dips just before a peak instead of chopping it.  With circular=True the
    buffer is one lap of a loop and the gain curve wraps around as well.
    """
    n = len(x)
    la = max(1, secs(lookahead, sr))
    if circular:
        warm = min(n, secs(1.0, sr))
        src = x[n - warm:] + x + x[:la]
    else:
        warm = la
        src = [0.0] * la + x + [0.0] * la
    m = len(src)
    need = [threshold / abs(v) if abs(v) > threshold else 1.0 for v in src]
    # sliding minimum over [i, i + la)
    hold = [1.0] * m
    window = []          # indices with increasing need values
    head = 0
    for i in range(m - 1, -1, -1):
        v = need[i]
        while len(window) > head and need[window[-1]] >= v:
            window.pop()
        window.append(i)
        while window[head] >= i + la:
            head += 1
        hold[i] = need[window[head]]
    rel = 1.0 - math.exp(-1.0 / (release * sr))
    g = 1.0
    for i in range(m):
        g += (1.0 - g) * rel
        if hold[i] < g:
            g = hold[i]
        hold[i] = g
    # box average over the last `la` gain values
    hold = [1.0] * la + hold
    acc = sum(hold[warm + 1:warm + la + 1])
    out = [0.0] * n
    for i in range(n):
        j = warm + i + la               # index of hold for sample warm + i
        if i:
            acc += hold[j] - hold[j - la]
        out[i] = x[i] * acc / la
    return out


def level(x, sr, circular=False, max_squash_db=6.0):
    """Bring a sound to the common loudness target.

    Peaks are first put at -3 dBFS.  Spiky sounds that are still too quiet
    there get up to `max_squash_db` of gentle peak limiting; sounds that are
    too loud are simply turned down.
    """
    def at_ceiling(y):
        peak = max(abs(v) for v in y) or 1.0
        return [v * PEAK / peak for v in y]

    y = at_ceiling(x)
    loud = loudness(y, sr)
    if loud < TARGET_LOUDNESS:
        lo, hi = 0.0, max_squash_db
        best, best_loud = y, loud
        for _ in range(6):                 # bisect on the amount of limiting
            mid = 0.5 * (lo + hi)
            trial = at_ceiling(limit(y, PEAK * 10 ** (-mid / 20.0), sr, circular=circular))
            tl = loudness(trial, sr)
            if tl > best_loud:
                best, best_loud = trial, tl
            if tl < TARGET_LOUDNESS:
                lo = mid
            else:
                hi = mid
            if abs(tl - TARGET_LOUDNESS) < 0.2:
                break
        y, loud = best, best_loud
    gain = min(1.0, 10 ** ((TARGET_LOUDNESS - loud) / 20.0))
    return [v * gain for v in y]


def finish_effect(x):
    x = dc_block(x)
    n = len(x)
    a = min(n, secs(0.001))
    for i in range(a):                     # start from silence
        x[i] *= i / a
    r = min(n, secs(0.008))
    for i in range(r):                     # end on silence
        x[n - 1 - i] *= i / r
    return x


def write_wav(path, samples, sr):
    frames = struct.pack("<%dh" % len(samples),
                         *[max(-32767, min(32767, int(round(v * 32767.0)))) for v in samples])
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(frames)


SOUNDS = {
    "music": s_music,
    "click": s_click,
    "start": s_start,
    "fail": s_fail,
    "win": s_win,
    "cheer": s_cheer,
    "star1": s_star1,
    "star2": s_star2,
    "star3": s_star3,
    "nice": s_nice,
    "great": s_great,
    "excellent": s_excellent,
    "amazing": s_amazing,
    "coin": s_coin,
    "chest_star": s_chest_star,
    "clear": s_clear,
    "fall": s_fall,
    "add_moves": s_add_moves,
    "ice_break": s_ice_break,
    "floor_clear": s_floor_clear,
    "dot_to_tool": s_dot_to_tool,
    "box_break": s_box_break,
    "bomb": s_bomb,
    "hammer": s_hammer,
    "lightning": s_lightning,
    "poison_clear": s_poison_clear,
    "poison_spread": s_poison_spread,
    "undo": s_undo,
    "box_lightning": s_box_lightning,
    "fireworks": s_fireworks,
    "text_bounce": s_text_bounce,
}
for _i in range(7):
    SOUNDS["link%d" % (_i + 1)] = (lambda step=_i: link_note(step))


def table_text():
    """The sound table as plain text (a table holding the data marker is base64)."""
    with open(TABLE, "rb") as fh:
        raw = fh.read().decode("utf-8")
    marker = ""
    try:
        with open(SETTINGS, encoding="utf-8") as fh:
            marker = json.load(fh).get("data_marker", "")
    except (OSError, ValueError):
        pass
    if marker and marker in raw:
        packed = "".join(raw.split(marker)).strip()
        packed += "=" * (-len(packed) % 4)
        raw = base64.b64decode(packed).decode("utf-8")
    return raw


def table_names():
    """File names listed in the sound table (third column, 'Sounds/<name>')."""
    names = []
    lines = [ln for ln in table_text().splitlines() if ln.strip()]
    for line in lines[2:]:              # line 1: notes for people, line 2: column names
        cols = line.split("\t")
        if len(cols) >= 3 and cols[2].startswith("Sounds/"):
            names.append(cols[2][len("Sounds/"):].strip())
    return names


def main():
    names = table_names()
    missing = [n for n in names if n not in SOUNDS]
    if missing:
        sys.exit("no generator for: " + ", ".join(missing))
    os.makedirs(OUT_DIR, exist_ok=True)
    for name in names:
        sr = MUSIC_SR if name == "music" else SR
        x = SOUNDS[name]()
        if name != "music":
            x = finish_effect(x)
        x = level(x, sr, circular=(name == "music"),
                  max_squash_db=4.0 if name == "music" else 6.0)
        path = os.path.join(OUT_DIR, name + ".wav")
        write_wav(path, x, sr)
        print("%-14s %6.2f s  %8d bytes" % (name, len(x) / sr, os.path.getsize(path)))


if __name__ == "__main__":
    main()
