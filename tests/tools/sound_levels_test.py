"""The committed sounds keep their levels (tools/sound_levels.py): every spoken name is loud
enough to hear and every file leaves the mixer headroom. Needs sox with its MP3 reader (tools/setup.sh
assets); skipped without it."""
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))
import sound_levels  # noqa: E402


def sox_reads_mp3():
    if not shutil.which("sox"):
        return False
    run = subprocess.run(["sox", "-h"], capture_output=True, text=True)
    return "mp3" in run.stdout.split("AUDIO FILE FORMATS:")[-1]


@unittest.skipUnless(sox_reads_mp3(), "sox with MP3 support is not installed (tools/setup.sh assets)")
class SoundLevelsTest(unittest.TestCase):
    def test_the_committed_sounds_are_audible_and_leave_headroom(self):
        self.assertEqual(sound_levels.measure_files(REPO / "assets"), [])


if __name__ == "__main__":
    unittest.main()
