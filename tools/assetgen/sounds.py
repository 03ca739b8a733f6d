"""Placeholder sounds: the sound's name spoken, as MP3 (lame) or WAV, in a fixed voice.

espeak-ng speaks the base name ("pouring-sounds_2" -> "pouring sounds 2") at 22050 Hz mono; the
samples are normalised and, for music, followed by a few seconds of a generated melody (for a
jingle, preceded by a short chime). WAV files are written with Python's wave module (a plain
PCM header); MP3 files are encoded by lame at 32 kbit/s mono with no ReplayGain analysis. Both
tools are deterministic for the same input, so the output bytes repeat run after run.
"""
import array
import math
import random
import re
import subprocess
import tempfile
import wave
import zlib
from pathlib import Path, PurePosixPath

RATE = 22050
VOICE = ["-v", "en-us+f3", "-s", "150", "-p", "60"]
LAME = ["lame", "--quiet", "-m", "m", "-b", "32", "--noreplaygain"]
PEAK = 0.8 * 32767

# Background loops get a melody after the name; the maker's jingle gets a chime before it.
MUSIC = {"bg.mp3", "music-bg.mp3"}
JINGLES = {"allPubSounds/quorvel-studio.mp3"}

PENTATONIC = (0, 2, 4, 7, 9)


def spoken_words(name):
    """What is said for a sound: its base name with separators as spaces, camelCase split."""
    stem = PurePosixPath(name).stem
    stem = re.sub(r"(?<=[a-z])(?=[A-Z])", " ", stem)
    words = re.sub(r"[_\-()]+", " ", stem).split()
    return " ".join(words) or "sound"


def speak(words, workdir):
    """Samples (array of int16) of espeak-ng saying `words`."""
    wav = Path(workdir) / "speech.wav"
    subprocess.run(["espeak-ng", *VOICE, "-w", str(wav), words], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    with wave.open(str(wav), "rb") as w:
        if w.getframerate() != RATE or w.getnchannels() != 1 or w.getsampwidth() != 2:
            raise RuntimeError(f"espeak-ng wrote an unexpected format for {words!r}")
        return array.array("h", w.readframes(w.getnframes()))


def normalised(samples):
    peak = max((abs(s) for s in samples), default=0)
    if peak == 0:
        return samples
    gain = PEAK / peak
    return array.array("h", (int(s * gain) for s in samples))


def tone(freq, seconds, volume):
    """A soft bell-like note: sine plus an octave, with a quick attack and a decay."""
    count = int(RATE * seconds)
    attack = int(RATE * 0.01)
    out = array.array("h", bytes(2 * count))
    for i in range(count):
        env = min(1.0, i / attack) * math.exp(-3.0 * i / count)
        t = i / RATE
        value = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
        out[i] = int(volume * env * value / 1.3 * 32767)
    return out


def mix(a, b):
    out = array.array("h", bytes(2 * max(len(a), len(b))))
    for i in range(len(out)):
        v = (a[i] if i < len(a) else 0) + (b[i] if i < len(b) else 0)
        out[i] = max(-32767, min(32767, v))
    return out


def note_freq(step, base=261.63):
    octave, degree = divmod(step, len(PENTATONIC))
    return base * 2 ** (octave + PENTATONIC[degree] / 12)


def melody(name, beats=16, beat=0.375):
    """A few seconds of a cheerful tune, different for each name but fixed for a given one."""
    rng = random.Random(zlib.crc32(name.encode("utf-8")))
    step, tune, bass = 5, array.array("h"), array.array("h")
    for i in range(beats):
        step = max(0, min(9, step + rng.choice((-2, -1, 1, 1, 2))))
        tune += tone(note_freq(step), beat, 0.45)
        if i % 4 == 0:
            bass += tone(note_freq(rng.choice((0, 3)), base=130.81), 4 * beat, 0.3)
    return mix(tune, bass)


def chime():
    notes = array.array("h")
    for step in (0, 2, 4, 5):
        notes += tone(note_freq(step, base=523.25), 0.18, 0.5)
    return notes + array.array("h", bytes(2 * int(RATE * 0.15)))


def samples_for(name, workdir):
    speech = normalised(speak(spoken_words(name), workdir))
    if name in MUSIC:
        return speech + array.array("h", bytes(2 * int(RATE * 0.2))) + melody(name)
    if name in JINGLES:
        return chime() + speech
    return speech


def write_wav(path, samples):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def sound_bytes(name):
    """The file contents for the sound called `name` (.mp3 or .wav)."""
    with tempfile.TemporaryDirectory(prefix="tessaly-sound-") as workdir:
        samples = samples_for(name, workdir)
        pcm = Path(workdir) / "pcm.wav"
        write_wav(pcm, samples)
        if name.lower().endswith(".wav"):
            return pcm.read_bytes()
        mp3 = Path(workdir) / "out.mp3"
        subprocess.run([*LAME, str(pcm), str(mp3)], check=True, stderr=subprocess.PIPE)
        return mp3.read_bytes()
