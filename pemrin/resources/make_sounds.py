#!/usr/bin/env python3
"""Writes the library's feedback sounds (PCM WAVE) into this folder.

Each sound is a few sine tones with a soft attack and an exponential decay, in the format and
length the library's sound functions expect. Run it again to rebuild the files.
"""
import math
import struct
import wave

def tones(rate, seconds, parts, decay):
    """parts: (start, end, frequency) in seconds; the samples in [-1, 1]."""
    n = int(round(rate * seconds))
    out = []
    for i in range(n):
        t = i / rate
        v = 0.0
        for start, end, freq in parts:
            if start <= t < end:
                local = t - start
                attack = min(1.0, local / 0.004)
                v += attack * math.exp(-local * decay) * math.sin(2 * math.pi * freq * local)
        out.append(max(-1.0, min(1.0, v * 0.5)))
    return out

def write(name, rate, bits, channels, samples):
    with wave.open(name, 'wb') as w:
        w.setnchannels(channels)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        frames = bytearray()
        for v in samples:
            for _ in range(channels):
                if bits == 8:
                    frames += struct.pack('<B', int(128 + v * 127))
                else:
                    frames += struct.pack('<h', int(v * 32767))
        w.writeframes(bytes(frames))

write('success.wav', 22050, 16, 1, tones(22050, 0.197, [(0, 0.09, 880), (0.09, 0.197, 1320)], 12))
write('success2.wav', 11025, 8, 1, tones(11025, 0.114, [(0, 0.114, 1046)], 20))
write('failure.wav', 22050, 16, 1, tones(22050, 0.215, [(0, 0.1, 330), (0.1, 0.215, 220)], 8))
write('doorbell.wav', 44100, 16, 2, tones(44100, 1.332, [(0, 0.6, 659), (0.6, 1.332, 523)], 3))
