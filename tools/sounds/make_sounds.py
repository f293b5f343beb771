#!/usr/bin/env python3
"""Makes the effect's own embedded sounds.

    tools/sounds/make_sounds.py [--out DIR]      (default: resources/sounds)

Everything is synthesised here from fixed seeds with the standard library, so
the same script on the same platform gives the same files byte for byte. The
one-shot knocks are encoded to Ogg Vorbis by Debian's oggenc (vorbis-tools)
with a fixed stream serial number, which keeps those bytes fixed as well.

The names, sample formats, channel counts, rates and frame counts below are
what the decoding code of the processor relies on; change them only together
with it.

How each sound is made
----------------------
Noise.wav (24-bit, 44.1 kHz, mono, 198,450 frames = 4.5 s)
    Tape hiss. Gaussian white noise from a xorshift generator (seed 0x7A9E),
    shaped like the hiss of a tape machine: a 150 Hz second-order high-pass
    (no rumble), a broad +4 dB presence lift at 5 kHz and a 14 kHz second-order
    low-pass, with a very slow breathing of +-4 % in level (three whole cycles
    per loop). The filters run twice round the loop and only the second pass
    is kept, so the filters are in their periodic steady state and the last
    sample leads into the first exactly as any two neighbours do: the loop
    has no click at the wrap. About -20 dBFS RMS.

PreampIr.wav (16-bit, 44.1 kHz, mono, 32 frames)
    The colour of a valve input stage: an impulse through a 9 kHz second-order
    low-pass (Q 0.65) and a gentle -2 dB high shelf at 6 kHz, cut to 32
    samples with a half-Hann fade over the last 12. A soft, band-limited
    response, not an impulse.

TankDarkShort.wav, TankDarkLong.wav (24-bit, 44.1 kHz, mono, 43,797 and 151,140 frames)
TankBrightShort.wav, TankBrightLong.wav (24-bit, 48 kHz, mono, 75,565 and 240,000 frames)
    Spring tanks of our own design. Two springs of different transit time;
    each round trip of a spring arrives as a linear chirp (dispersion: the
    highs arrive later than the lows), each chirp longer than the one before,
    weaker by the loop gain that gives the tank's decay time, with its top end
    damped further on every trip and its sign flipped at each reflection.
    Under the chirps a diffuse tail builds up: filtered Gaussian noise that
    swells over 60 ms and decays with the same time. The dark tanks roll off
    from 2.6 kHz, the bright ones from 5.5 kHz. The last quarter of every
    response fades out on a raised cosine, so each ends in true silence.

Slap1.ogg .. Slap6.ogg (Ogg Vorbis, 44.1 kHz, mono, 13,836 / 13,836 / 13,836 / 13,816 / 13,836 / 13,811 frames)
    Knocks on a tape machine's wooden cabinet: a short noise click (the
    knuckle) and five damped body modes between 150 Hz and 2.4 kHz. Each of
    the six has its own seed, which moves the mode frequencies by up to 8 %,
    their decays and levels, and the hardness of the click, so no two sound
    quite alike. The body rings out and its last 30 % fades to silence.
"""

import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile

MASK64 = (1 << 64) - 1


class Rng:
    """xorshift64*: small, fast enough, and fixed by its definition (unlike a
    library generator, whose algorithm a new version may change)."""

    def __init__(self, seed):
        self.state = (seed * 0x9E3779B97F4A7C15 + 1) & MASK64 or 1

    def next_u64(self):
        x = self.state
        x ^= x >> 12
        x ^= (x << 25) & MASK64
        x ^= x >> 27
        self.state = x
        return (x * 0x2545F4914F6CDD1D) & MASK64

    def uniform(self):
        """In [0, 1)."""
        return (self.next_u64() >> 11) / float(1 << 53)

    def gauss(self):
        """Box-Muller, one value per call."""
        u1 = 1.0 - self.uniform()
        u2 = self.uniform()
        return math.sqrt(-2.0 * math.log(u1)) * math.cos(2.0 * math.pi * u2)


class Biquad:
    """The same bilinear designs the plug-in uses, direct form I."""

    def __init__(self, kind, f0, q, rate, gain_db=0.0):
        k = math.tan(math.pi * f0 / rate)
        v = 10.0 ** (abs(gain_db) / 20.0)
        if kind == "lowpass":
            n = 1.0 / (1.0 + k / q + k * k)
            b = (k * k * n, 2.0 * k * k * n, k * k * n)
            a = (2.0 * (k * k - 1.0) * n, (1.0 - k / q + k * k) * n)
        elif kind == "highpass":
            n = 1.0 / (1.0 + k / q + k * k)
            b = (n, -2.0 * n, n)
            a = (2.0 * (k * k - 1.0) * n, (1.0 - k / q + k * k) * n)
        elif kind == "peak" and gain_db >= 0.0:
            n = 1.0 / (1.0 + k / q + k * k)
            b = ((1.0 + v * k / q + k * k) * n, 2.0 * (k * k - 1.0) * n, (1.0 - v * k / q + k * k) * n)
            a = (2.0 * (k * k - 1.0) * n, (1.0 - k / q + k * k) * n)
        elif kind == "highshelf_cut":
            s = math.sqrt(2.0 * v)
            n = 1.0 / (v + s * k + k * k)
            r2 = math.sqrt(2.0)
            b = ((1.0 + r2 * k + k * k) * n, 2.0 * (k * k - 1.0) * n, (1.0 - r2 * k + k * k) * n)
            a = (2.0 * (k * k - v) * n, (v - s * k + k * k) * n)
        else:
            raise ValueError(kind)
        self.b, self.a = b, a
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def run(self, signal):
        b0, b1, b2 = self.b
        a1, a2 = self.a
        x1, x2, y1, y2 = self.x1, self.x2, self.y1, self.y2
        out = [0.0] * len(signal)
        for i, x in enumerate(signal):
            y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, x, y1, y
            out[i] = y
        self.x1, self.x2, self.y1, self.y2 = x1, x2, y1, y2
        return out


def write_wav(path, samples, rate, bits):
    """Plain RIFF WAVE, PCM, one channel, 44-byte header; an odd-sized data
    chunk gets the pad byte RIFF asks for."""
    full = (1 << (bits - 1)) - 1
    data = bytearray()
    for s in samples:
        v = int(round(max(-1.0, min(1.0, s)) * full))
        data += struct.pack("<h", v) if bits == 16 else struct.pack("<i", v)[:3]
    pad = b"\0" if len(data) % 2 else b""
    block = bits // 8
    header = b"RIFF" + struct.pack("<I", 36 + len(data) + len(pad)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * block, block, bits)
    header += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + bytes(data) + pad)


def normalise(samples, peak):
    top = max(abs(s) for s in samples)
    return [s * peak / top for s in samples]


def fade_out_tail(samples, fraction):
    """Raised-cosine fade over the last fraction of the sound, ending at exactly 0."""
    n = len(samples)
    start = int(n * (1.0 - fraction))
    length = n - 1 - start
    for i in range(start, n):
        t = (i - start) / length
        samples[i] *= 0.5 * (1.0 + math.cos(math.pi * t))
    return samples


# ------------------------------------------------------------------------------
def make_noise():
    rate, frames = 44100, 198450
    rng = Rng(0x7A9E)
    white = [rng.gauss() for _ in range(frames)]
    filters = [Biquad("highpass", 150.0, 0.707, rate),
               Biquad("peak", 5000.0, 0.5, rate, 4.0),
               Biquad("lowpass", 14000.0, 0.707, rate)]

    # twice round the loop: the second pass starts from the state the first
    # one ended in, so the output is the periodic steady state
    shaped = white
    for f in filters:
        f.run(shaped)
        shaped = f.run(shaped)

    breathing = [1.0 + 0.04 * math.sin(2.0 * math.pi * 3.0 * i / frames) for i in range(frames)]
    shaped = [s * b for s, b in zip(shaped, breathing)]
    rms = math.sqrt(sum(s * s for s in shaped) / frames)
    target = 10.0 ** (-20.0 / 20.0)
    return [s * target / rms for s in shaped], rate, 24


def make_preamp_ir():
    rate = 44100
    impulse = [1.0] + [0.0] * 31
    response = Biquad("lowpass", 9000.0, 0.65, rate).run(impulse)
    response = Biquad("highshelf_cut", 6000.0, 0.707, rate, -2.0).run(response)
    for i in range(20, 32):
        t = (i - 19) / 12.0
        response[i] *= 0.5 * (1.0 + math.cos(math.pi * t))
    return normalise(response, 0.8), rate, 16


def make_tank(frames, rate, rt60, top_hz, springs, seed):
    """springs: list of (transit seconds, first chirp seconds, chirp growth seconds, level)."""
    out = [0.0] * frames
    for transit, chirp, growth, level in springs:
        gain = 10.0 ** (-3.0 * transit / rt60)  # per round trip
        k = 0
        while True:
            start = transit * (0.5 + k)  # the first arrival after half a trip
            duration = chirp + growth * k
            amplitude = level * gain ** k * math.sqrt(chirp / duration) * (-1.0) ** k
            if start >= frames / rate or abs(amplitude) < 1e-5:
                break
            f_lo, f_hi = 90.0, top_hz * 1.6
            cutoff = top_hz / (1.0 + 0.08 * k)  # the top end dies on every trip
            first = int(start * rate)
            count = min(int(duration * rate), frames - first)
            for j in range(count):
                t = j / rate
                f = f_lo + (f_hi - f_lo) * t / duration
                phase = 2.0 * math.pi * (f_lo * t + (f_hi - f_lo) * t * t / (2.0 * duration))
                window = math.sin(math.pi * j / count) ** 2
                weight = 1.0 / (1.0 + (f / cutoff) ** 4)
                out[first + j] += amplitude * window * weight * math.sin(phase)
            k += 1

    rng = Rng(seed)
    noise = [rng.gauss() for _ in range(frames)]
    noise = Biquad("lowpass", top_hz, 0.6, rate).run(noise)
    noise = Biquad("highpass", 120.0, 0.707, rate).run(noise)
    decay = math.log(1000.0) / (rt60 * rate)
    swell = 0.06 * rate
    for i in range(frames):
        env = (1.0 - math.exp(-i / swell)) * math.exp(-decay * i)
        out[i] += 0.05 * env * noise[i]

    return normalise(fade_out_tail(out, 0.25), 0.9)


def make_tanks():
    dark = 2600.0
    bright = 5500.0
    return {
        "TankDarkShort.wav": (make_tank(43797, 44100, 0.75, dark,
                                        [(0.031, 0.004, 0.006, 1.0), (0.0377, 0.005, 0.007, 0.8)], 0xD51), 44100, 24),
        "TankDarkLong.wav": (make_tank(151140, 44100, 2.6, dark,
                                       [(0.033, 0.004, 0.005, 1.0), (0.0411, 0.005, 0.006, 0.8)], 0xD52), 44100, 24),
        "TankBrightShort.wav": (make_tank(75565, 48000, 1.2, bright,
                                          [(0.027, 0.003, 0.005, 1.0), (0.0349, 0.004, 0.006, 0.85)], 0xB51), 48000, 24),
        "TankBrightLong.wav": (make_tank(240000, 48000, 3.8, bright,
                                         [(0.029, 0.003, 0.004, 1.0), (0.0383, 0.004, 0.005, 0.85)], 0xB52), 48000, 24),
    }


SLAP_FRAMES = [13836, 13836, 13836, 13816, 13836, 13811]


def make_slap(index):
    rate = 44100
    frames = SLAP_FRAMES[index]
    rng = Rng(0x51A0 + index)
    modes = [(160.0, 0.045, 1.0), (410.0, 0.032, 0.7), (760.0, 0.030, 0.45), (1250.0, 0.020, 0.3), (2350.0, 0.010, 0.2)]
    out = [0.0] * frames
    onset = int(0.002 * rate)
    for f, decay, level in modes:
        f *= 1.0 + 0.08 * (2.0 * rng.uniform() - 1.0)
        decay *= 1.0 + 0.25 * (2.0 * rng.uniform() - 1.0)
        level *= 1.0 + 0.3 * (2.0 * rng.uniform() - 1.0)
        phase = 2.0 * math.pi * rng.uniform() * 0.25
        for i in range(onset, frames):
            t = (i - onset) / rate
            attack = 1.0 - math.exp(-t / 0.0006)
            out[i] += level * attack * math.exp(-t / decay) * math.sin(2.0 * math.pi * f * t + phase)

    hardness = 0.0004 + 0.0006 * rng.uniform()
    click = [rng.gauss() for _ in range(int(0.01 * rate))]
    click = Biquad("lowpass", 3000.0 + 3000.0 * rng.uniform(), 0.707, rate).run(click)
    for j, c in enumerate(click):
        t = j / rate
        out[onset + j] += 0.6 * c * math.exp(-t / hardness)

    # the body rings out; the last 30 % fade to exact silence
    return normalise(fade_out_tail(out, 0.3), 0.8), rate


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "resources", "sounds"))
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)

    sounds = {"Noise.wav": make_noise(), "PreampIr.wav": make_preamp_ir()}
    sounds.update(make_tanks())
    for name, (samples, rate, bits) in sounds.items():
        write_wav(os.path.join(out, name), samples, rate, bits)
        print(name, len(samples), "frames")

    with tempfile.TemporaryDirectory() as tmp:
        for i in range(6):
            samples, rate = make_slap(i)
            source = os.path.join(tmp, "slap%d.wav" % (i + 1))
            write_wav(source, samples, rate, 16)
            target = os.path.join(out, "Slap%d.ogg" % (i + 1))
            subprocess.run(["oggenc", "--quiet", "--quality", "6", "--serial", str(0x5A0 + i),
                            "--discard-comments", "-o", target, source], check=True)
            print(os.path.basename(target), len(samples), "frames")


if __name__ == "__main__":
    sys.exit(main())
