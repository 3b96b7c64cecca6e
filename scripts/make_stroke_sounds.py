#!/usr/bin/env python3
"""Writes the four stroke sounds of the kart's engine into assets/sounds/.

Each is a short mono 16-bit WAV at 48 kHz, made here from sines, a few
harmonics and filtered noise with a fixed seed, so running the script again
gives the same files byte for byte. The engine sound (EngineAudio) fires them
in turn, two revolutions per cycle: at idle a stroke lasts 1/30 s, at top
speed 3 ms, so only their first milliseconds matter at speed.

    python3 scripts/make_stroke_sounds.py [OUTPUT_FOLDER]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 48000


def envelope(t, attack, decay):
    """Fast rise, exponential fall (seconds)."""
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    return rise * math.exp(-t / decay)


def lowpassed_noise(rng, count, smoothing):
    """White noise through a one-pole low-pass: 0 < smoothing < 1, higher is duller."""
    out, y = [], 0.0
    for _ in range(count):
        y = smoothing * y + (1.0 - smoothing) * rng.uniform(-1.0, 1.0)
        out.append(y)
    peak = max(abs(v) for v in out) or 1.0
    return [v / peak for v in out]


def intake(rng):
    """A soft breath of air with a low thud: the valve opening."""
    n = int(0.030 * RATE)
    hiss = lowpassed_noise(rng, n, 0.85)
    out = []
    for i in range(n):
        t = i / RATE
        thud = math.sin(2 * math.pi * 70 * t) * envelope(t, 0.002, 0.012)
        out.append(0.5 * hiss[i] * envelope(t, 0.004, 0.010) + 0.6 * thud)
    return out


def compression(rng):
    """A short rising growl: the piston squeezing the charge."""
    n = int(0.030 * RATE)
    rumble = lowpassed_noise(rng, n, 0.95)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        freq = 60 + 900 * t  # 60 Hz climbing to about 87 Hz
        phase += 2 * math.pi * freq / RATE
        tone = math.sin(phase) + 0.4 * math.sin(2 * phase) + 0.2 * math.sin(3 * phase)
        out.append((0.55 * tone + 0.25 * rumble[i]) * envelope(t, 0.003, 0.014))
    return out


def combustion(rng):
    """The bang: a deep thump with a crack on top."""
    n = int(0.040 * RATE)
    crack = lowpassed_noise(rng, n, 0.55)
    out = []
    for i in range(n):
        t = i / RATE
        thump = math.sin(2 * math.pi * 52 * t + 2.5 * math.exp(-t / 0.004))  # pitch drops as it starts
        body = math.sin(2 * math.pi * 104 * t) * 0.35
        out.append(0.9 * (thump + body) * envelope(t, 0.0008, 0.016) + 0.5 * crack[i] * envelope(t, 0.0003, 0.003))
    return out


def exhaust(rng):
    """A rasping pop out of the pipe."""
    n = int(0.035 * RATE)
    rasp = lowpassed_noise(rng, n, 0.75)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * 110 / RATE
        square = math.tanh(3 * math.sin(phase))  # a soft-clipped, buzzy tone
        out.append((0.45 * square + 0.45 * rasp[i]) * envelope(t, 0.001, 0.011))
    return out


def write_wav(path, samples, peak=0.9):
    top = max(abs(v) for v in samples) or 1.0
    # Fade the last 2 ms so a stroke never ends on a click.
    fade = int(0.002 * RATE)
    data = bytearray()
    for i, v in enumerate(samples):
        if i >= len(samples) - fade:
            v *= (len(samples) - i) / fade
        data += struct.pack("<h", int(round(max(-1.0, min(1.0, v / top * peak)) * 32767)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(data))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "sounds")
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(20240501)
    for name, make in (("intake", intake), ("compression", compression), ("combustion", combustion), ("exhaust", exhaust)):
        path = os.path.join(folder, "engine_%s.wav" % name)
        write_wav(path, make(rng))
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
