"""Placeholder sounds: the sound's name spoken, as MP3 (lame) or WAV, in a fixed voice.

espeak-ng speaks the base name ("pouring-sounds_2" -> "pouring sounds 2") at 22050 Hz mono; for
music a few seconds of a generated melody follow (for a jingle, a short chime comes first). Each
file is then set to its level (SPEECH_RMS_DB, SPEECH_PEAK_DB, MUSIC_PEAK_DB below), leaving the
mixer headroom for the sounds that overlap. WAV files are written with Python's wave module (a plain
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
# Levels, in dB of full scale. The mixer adds the voices that play at once: the music and up to
# five effects started on one frame (a shop item's landing: praise, a jingle, a board sound, the
# drop and a jump). So each file leaves headroom: speech is set to a loudness that reads clearly
# at normal volume and its peaks are held well below full scale; music sits under the effects.
SPEECH_RMS_DB = -23.0   # loudness of the voiced part (20 ms windows above VOICED_DB)
SPEECH_PEAK_DB = -13.0   # the soft limiter's ceiling: no peak reaches it
MUSIC_PEAK_DB = -17.0
VOICED_DB = -45.0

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


def full_scale(db):
    return 32767 * 10 ** (db / 20)


def voiced_rms(samples):
    """The RMS of the 20 ms windows that carry sound (above VOICED_DB), so pauses do not count."""
    window = RATE // 50
    floor = full_scale(VOICED_DB) ** 2
    total, count = 0.0, 0
    for start in range(0, len(samples), window):
        chunk = samples[start:start + window]
        energy = sum(s * s for s in chunk)
        if chunk and energy / len(chunk) > floor:
            total += energy
            count += len(chunk)
    return math.sqrt(total / count) if count else 0.0


def levelled(samples, rms_db, peak_db):
    """The samples brought to the loudness `rms_db` and passed through a soft limiter whose
    ceiling is `peak_db`: quiet parts unchanged, peaks rounded off below the ceiling, so no
    sample comes near full scale and a word stays as loud as its neighbours."""
    rms = voiced_rms(samples)
    if rms == 0:
        return samples
    gain = full_scale(rms_db) / rms
    ceiling = full_scale(peak_db)
    return array.array("h", (int(ceiling * math.tanh(s * gain / ceiling)) for s in samples))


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
    speech = speak(spoken_words(name), workdir)
    if name in MUSIC:
        tune = speech + array.array("h", bytes(2 * int(RATE * 0.2))) + melody(name)
        return levelled(tune, MUSIC_PEAK_DB - 6, MUSIC_PEAK_DB)
    if name in JINGLES:
        return levelled(chime() + speech, SPEECH_RMS_DB, SPEECH_PEAK_DB)
    return levelled(speech, SPEECH_RMS_DB, SPEECH_PEAK_DB)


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
