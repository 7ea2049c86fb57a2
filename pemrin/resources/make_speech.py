#!/usr/bin/env python3
"""Writes the spoken words and alert sounds of the audio reporter (PCM WAVE, 11025 Hz mono).

The words are spoken by espeak-ng (Debian package espeak-ng, needed only to run this script),
cut to their sound and resampled; the alert sounds are synthesised here. The generated files
are kept in the repository, so building the library does not need the synthesiser. Run it
again from any folder to rebuild them.
"""
import audioop
import math
import os
import struct
import subprocess
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
TEST_DATA = os.path.join(HERE, '..', 'tests', 'data')
RATE = 11025

# Resource name -> what is spoken.
WORDS = {
    'ZERO': 'zero', 'ONE': 'one', 'TWO': 'two', 'THREE': 'three', 'FOUR': 'four',
    'FIVE': 'five', 'SIX': 'six', 'SEVEN': 'seven', 'EIGHT': 'eight', 'NINE': 'nine',
    'POINT': 'point', 'FOOT': 'foot', 'INCH': 'inch', 'OVER': 'over',
    'CUT': 'cut', 'FILL': 'fill',
}
# Words that only a language library or the program carries; the tests' resources hold one.
TEST_WORDS = {'SETPT': 'set point'}


def speak(text):
    """The 16-bit mono samples of `text` at RATE, without the silence around them."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, 'word.wav')
        subprocess.run(['espeak-ng', '-v', 'en-us', '-s', '160', '-w', path, text], check=True)
        with wave.open(path, 'rb') as w:
            rate, width = w.getframerate(), w.getsampwidth()
            frames = w.readframes(w.getnframes())
    if width != 2:
        frames = audioop.lin2lin(frames, width, 2)
    frames, _ = audioop.ratecv(frames, 2, 1, rate, RATE, None)
    samples = struct.unpack('<%dh' % (len(frames) // 2), frames)
    loud = [i for i, v in enumerate(samples) if abs(v) > 300]
    if not loud:
        return samples
    first = max(0, loud[0] - RATE // 100)
    last = min(len(samples), loud[-1] + RATE // 50)
    return samples[first:last]


def synth(seconds, value):
    """Samples of value(t) in [-1, 1] with a 5 ms fade at both ends."""
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        fade = min(1.0, t / 0.005, (seconds - t) / 0.005)
        out.append(int(max(-1.0, min(1.0, value(t) * fade)) * 20000))
    return out


def siren(t):
    # A rising and falling wail, two sweeps of 600 to 1200 Hz.
    phase = 2 * math.pi * (900 * t - 300 / (2 * math.pi * 1.0) * math.cos(2 * math.pi * 1.0 * t))
    return math.sin(phase)


def buzzer(t):
    # A low, rough horn: a 140 Hz square softened by its fifth.
    square = 1.0 if math.sin(2 * math.pi * 140 * t) >= 0 else -1.0
    return 0.6 * square + 0.3 * math.sin(2 * math.pi * 210 * t)


SOUNDS = {
    'BEEP': (0.15, lambda t: math.sin(2 * math.pi * 1000 * t)),
    'SIREN': (2.0, siren),
    'BAAAA': (0.7, buzzer),
}


def write(folder, name, samples):
    with wave.open(os.path.join(folder, name.lower() + '.wav'), 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack('<%dh' % len(samples), *samples))


for name, text in WORDS.items():
    write(HERE, name, speak(text))
for name, text in TEST_WORDS.items():
    write(TEST_DATA, name, speak(text))
for name, (seconds, value) in SOUNDS.items():
    write(HERE, name, synth(seconds, value))
