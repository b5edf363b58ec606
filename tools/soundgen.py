#!/usr/bin/env python3
"""Synthesises the game's sound effects and music loops as WAV files, so the
repository holds no recorded audio of anyone's. The build runs it into the
build folder; the installed game carries the output in share/citydash/sounds.

Every sound is made from oscillators, noise and envelopes below, with a fixed
random seed, so the same script always writes the same bytes.

  python3 tools/soundgen.py OUT_DIR        write every sound into OUT_DIR
  python3 tools/soundgen.py --list         print the sound names
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(dst, src, start_s=0.0, gain=1.0):
    start = int(start_s * RATE)
    if len(dst) < start + len(src):
        dst.extend([0.0] * (start + len(src) - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


def env(n, attack, decay_rate):
    """Attack ramp in seconds, then an exponential decay (per second)."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        t = i / RATE
        rise = min(1.0, i / a)
        out.append(rise * math.exp(-decay_rate * max(0.0, t - attack)))
    return out


def tone(freq, seconds, shape="sine", attack=0.005, decay=6.0, sweep_to=None):
    n = int(seconds * RATE)
    e = env(n, attack, decay)
    out = []
    phase = 0.0
    for i in range(n):
        f = freq if sweep_to is None else freq + (sweep_to - freq) * (i / n)
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * p)
        elif shape == "square":
            v = 0.6 if p < 0.5 else -0.6
        elif shape == "saw":
            v = 2.0 * p - 1.0
        else:  # triangle
            v = 4.0 * abs(p - 0.5) - 1.0
        out.append(v * e[i])
    return out


def noise(seconds, rng, attack=0.002, decay=20.0, smooth=1):
    n = int(seconds * RATE)
    e = env(n, attack, decay)
    out, acc = [], 0.0
    k = 1.0 / smooth
    for i in range(n):
        acc += (rng.uniform(-1.0, 1.0) - acc) * k  # one-pole low-pass
        out.append(acc * e[i])
    return out


def pluck(freq, seconds, rng, damping=0.996):
    """A plucked string (a delay line averaged with itself)."""
    period = max(2, int(RATE / freq))
    line = [rng.uniform(-1.0, 1.0) for _ in range(period)]
    out = []
    for i in range(int(seconds * RATE)):
        j = i % period
        v = line[j]
        line[j] = damping * 0.5 * (v + line[(j + 1) % period])
        out.append(v)
    return out


def note(name):
    names = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((names[pitch] + 12 * (octave + 1) - 69) / 12)


def effects():
    rng = random.Random(7)
    s = {}
    s["step"] = mix_into(noise(0.07, rng, decay=60.0, smooth=3), tone(90, 0.07, decay=50.0), gain=0.8)
    splash = noise(0.35, rng, attack=0.01, decay=9.0, smooth=2)
    for k in range(4):
        mix_into(splash, tone(500 + 180 * k, 0.05, decay=60.0, sweep_to=900 + 200 * k), 0.04 + 0.05 * k, 0.3)
    s["splash"] = splash
    climb = []
    for k in range(3):
        mix_into(climb, noise(0.05, rng, decay=45.0, smooth=1), 0.07 * k, 0.7)
    s["climb"] = climb
    for n in range(1, 5):
        base = 300.0 * 1.22 ** (n - 1)
        jump = tone(base, 0.22, "square", decay=9.0, sweep_to=base * 2.2)
        mix_into(jump, tone(base * 2, 0.22, "sine", decay=9.0, sweep_to=base * 4.4), gain=0.3)
        s[f"jump{n}"] = jump
    turbo = tone(180, 0.9, "saw", attack=0.05, decay=2.5, sweep_to=900)
    mix_into(turbo, noise(0.9, rng, attack=0.1, decay=3.0, smooth=2), gain=0.5)
    s["turbo"] = turbo
    s["rope"] = [v * e for v, e in zip(pluck(110, 0.6, rng), env(int(0.6 * RATE), 0.001, 4.0))]
    crown = []
    for k, f in enumerate((note("A5"), note("E6"))):
        for ratio, g in ((1.0, 0.6), (2.76, 0.25), (5.4, 0.12)):
            mix_into(crown, tone(f * ratio, 0.7, decay=5.0 + ratio), 0.12 * k, g)
    s["crown"] = crown
    win = []
    for k, n_ in enumerate(("C5", "E5", "G5", "C6")):
        mix_into(win, tone(note(n_), 0.5 if k < 3 else 0.9, "square", decay=4.0), 0.13 * k, 0.5)
        mix_into(win, tone(note(n_) / 2, 0.5, "triangle", decay=3.0), 0.13 * k, 0.4)
    s["win"] = win
    lose = []
    for k, n_ in enumerate(("G4", "F#4", "F4", "E4")):
        mix_into(lose, tone(note(n_), 0.45 if k < 3 else 1.0, "triangle", attack=0.03, decay=2.5), 0.35 * k, 0.7)
    s["lose"] = lose
    s["click"] = mix_into(tone(1800, 0.03, decay=150.0), noise(0.01, rng, decay=300.0), gain=0.3)
    return s


# Three loops in the moods of the colour themes: bass, chord stabs and a
# hi-hat over four bars, each a whole number of beats so the loop is seamless.
THEMES = {
    "music1": {"bpm": 120, "chords": [("C3", "E4", "G4"), ("A2", "C4", "E4"), ("F2", "A3", "C4"), ("G2", "B3", "D4")]},
    "music2": {"bpm": 110, "chords": [("A2", "C4", "E4"), ("F2", "A3", "C4"), ("C3", "E4", "G4"), ("E2", "G#3", "B3")]},
    "music3": {"bpm": 128, "chords": [("F2", "A3", "C4"), ("G2", "B3", "D4"), ("E2", "G3", "B3"), ("A2", "C4", "E4")]},
}


def music(spec, seed):
    rng = random.Random(seed)
    beat = 60.0 / spec["bpm"]
    bars = len(spec["chords"])
    out = silence(bars * 4 * beat)
    hat = noise(0.04, rng, decay=80.0, smooth=1)
    for bar, (bass, *chord) in enumerate(spec["chords"]):
        t0 = bar * 4 * beat
        for b in range(4):
            mix_into(out, tone(note(bass), beat * 0.9, "triangle", decay=3.0), t0 + b * beat, 0.45)
            mix_into(out, hat, t0 + (b + 0.5) * beat, 0.12)
        for b in (0, 1.5, 2.5):
            for n_ in chord:
                mix_into(out, tone(note(n_), beat * 0.8, "square", attack=0.01, decay=5.0), t0 + b * beat, 0.12)
    # Tails that ran past the end wrap round to the start.
    n = int(bars * 4 * beat * RATE)
    for i in range(n, len(out)):
        out[i - n] += out[i]
    return out[:n]


def sounds():
    s = effects()
    for k, (name, spec) in enumerate(sorted(THEMES.items())):
        s[name] = music(spec, 100 + k)
    return s


def write_wav(path, samples):
    peak = max(1e-9, max(abs(v) for v in samples))
    scale = 0.85 * 32767 / peak
    data = b"".join(struct.pack("<h", int(round(v * scale))) for v in samples)
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)
    os.replace(tmp, path)


def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        print("\n".join(sorted(sounds())))
        return 0
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out_dir = argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for name, samples in sorted(sounds().items()):
        write_wav(os.path.join(out_dir, name + ".wav"), samples)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
