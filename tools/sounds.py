#!/usr/bin/env python3
"""Makes the bundled sounds: the alert siren, the spoken alert announcements
and the welcome screen's theme.

    tools/sounds.py OUTPUT_FOLDER

SIREN.VOC    a tone rising and falling once in two seconds, looped by the
             program; a RIFF WAVE in spite of its name, 8-bit mono 8000 Hz
*.wav        "Earthquake alert", "Magnitude N point" and the digits, spoken
             by espeak-ng and brought to 16-bit mono 11025 Hz by sox
QUORVEL.MID  a short tune of twelve bars, a Standard MIDI File written here

The same on every run: the siren and the theme are computed, and neither
espeak-ng nor sox (dither off) draws random numbers.
"""
import math
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

# ---- siren --------------------------------------------------------------------------------

SIREN_RATE = 8000
SIREN_SECONDS = 2
LOW_HZ, SWING_HZ = 650.0, 450.0


def siren(path):
    # The pitch follows one raised cosine over the file: the mean pitch times
    # the length is a whole number of cycles, so the loop joins without a click.
    n = SIREN_RATE * SIREN_SECONDS
    frames = bytearray()
    phase = 0.0
    for i in range(n):
        t = i / n
        f = LOW_HZ + SWING_HZ * (1 - math.cos(2 * math.pi * t)) / 2
        s = 0.55 * math.sin(phase) + 0.15 * math.sin(3 * phase)
        frames.append(max(0, min(255, round(128 + 127 * s))))
        phase = (phase + 2 * math.pi * f / SIREN_RATE) % (2 * math.pi)
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(SIREN_RATE)
        w.writeframes(bytes(frames))


# ---- spoken announcements -----------------------------------------------------------------

SPEECH_RATE = 11025
DIGITS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


def announcements():
    # The names the alert plays: the heading, "M%d point-R.wav" and "%dR.wav".
    yield "Earthquake alert-R.wav", "Earthquake alert."
    for d, word in enumerate(DIGITS):
        yield f"M{d} point-R.wav", f"Magnitude {word} point"
        yield f"{d}R.wav", word


def speak(text, path, work):
    raw = Path(work) / "raw.wav"
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", str(raw), text], check=True)
    # The speaker's silence trimmed at both ends; a tenth of a second kept
    # after, between the words the alert plays one after another.
    trim = ["silence", "1", "0.02", "1%"]
    subprocess.run(["sox", "-D", "-q", str(raw), "-r", str(SPEECH_RATE), "-c", "1", "-b", "16", str(path)] + trim
                   + ["reverse"] + trim + ["reverse", "gain", "-n", "-1", "pad", "0", "0.1"], check=True)


# ---- theme --------------------------------------------------------------------------------

PPQ = 96
TEMPO_US = 625000  # 96 beats a minute
# Channels the program's own voices leave alone (0, 1, 9 and 12, 13, 15).
MELODY, PAD, BASS = 2, 3, 4
PROGRAMS = {MELODY: 11, PAD: 48, BASS: 32}  # vibraphone, strings, acoustic bass

CHORDS = [("C", 48, (60, 64, 67)), ("Am", 45, (57, 60, 64)), ("F", 41, (57, 60, 65)), ("G", 43, (55, 59, 62)),
          ("C", 48, (60, 64, 67)), ("Am", 45, (57, 60, 64)), ("Dm", 50, (57, 62, 65)), ("G", 43, (55, 59, 62)),
          ("F", 41, (57, 60, 65)), ("G", 43, (55, 59, 62)), ("C", 48, (60, 64, 67)), ("C", 36, (55, 60, 64))]
# (note, beats) a bar; 0 is a rest.
TUNE = [[(76, 1), (79, 1), (84, 1.5), (83, 0.5)], [(81, 2), (76, 1), (72, 1)],
        [(77, 1), (81, 1), (84, 1), (81, 1)], [(79, 3), (74, 1)],
        [(76, 1), (79, 1), (84, 1), (88, 1)], [(86, 1.5), (84, 0.5), (81, 2)],
        [(77, 1), (81, 1), (86, 1), (84, 1)], [(83, 3), (79, 1)],
        [(81, 1), (84, 1), (89, 1.5), (88, 0.5)], [(86, 2), (83, 1), (79, 1)],
        [(84, 4)], [(72, 3), (0, 1)]]


def varlen(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def track(events):
    # events: (tick, order, bytes); note-offs sort before note-ons at one tick.
    data = bytearray()
    now = 0
    for tick, _, body in sorted(events, key=lambda e: (e[0], e[1])):
        data += varlen(tick - now) + body
        now = tick
    data += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def note(events, channel, start, length, key, velocity):
    events.append((start, 1, bytes([0x90 | channel, key, velocity])))
    events.append((start + length, 0, bytes([0x80 | channel, key, 64])))


def theme(path):
    bar = 4 * PPQ
    conductor = [(0, 0, b"\xff\x51\x03" + TEMPO_US.to_bytes(3, "big")),
                 (0, 0, b"\xff\x58\x04\x04\x02\x18\x08")]
    parts = {c: [(0, 0, bytes([0xC0 | c, p]))] for c, p in PROGRAMS.items()}
    for i, (_, root, chord) in enumerate(CHORDS):
        start = i * bar
        last = i == len(CHORDS) - 1
        for key in chord:
            note(parts[PAD], PAD, start, bar - 4, key, 52)
        note(parts[BASS], BASS, start, (bar if last else 2 * PPQ) - 4, root, 80)
        if not last:
            note(parts[BASS], BASS, start + 2 * PPQ, 2 * PPQ - 4, root, 70)
        t = start
        for key, beats in TUNE[i]:
            ticks = round(beats * PPQ)
            if key:
                note(parts[MELODY], MELODY, t, ticks - 6, key, 88)
            t += ticks
    tracks = [track(conductor)] + [track(parts[c]) for c in (MELODY, PAD, BASS)]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), PPQ)
    Path(path).write_bytes(header + b"".join(tracks))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    siren(out / "SIREN.VOC")
    theme(out / "QUORVEL.MID")
    for tool in ("espeak-ng", "sox"):
        if not shutil.which(tool):
            sys.exit(f"sounds.py: {tool} is missing (Debian package {tool})")
    with tempfile.TemporaryDirectory() as work:
        for name, text in announcements():
            speak(text, out / name, work)


if __name__ == "__main__":
    main()
