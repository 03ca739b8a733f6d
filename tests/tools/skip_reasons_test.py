"""Tests of tools/skip_reasons.py on a small JUnit file of the kind ctest writes: a GoogleTest skip
gives its message, a script skipped by its return code the last line it printed, a skip with no
output says so, run tests are not listed, and a missing or broken file is one line, not a failure.

    python3 -m unittest discover -s tests/tools -p '*_test.py'
"""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import skip_reasons  # noqa: E402

JUNIT = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="4" failures="0" disabled="0" skipped="3">
  <testcase name="Render.Draws" classname="Render.Draws" time="0.01" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>Note: Google Test filter = Render.Draws
[ RUN      ] Render.Draws
/src/tests/Render_test.cpp:12: Skipped
no headless EGL context on this machine: EGL_BAD_DISPLAY
second line

[  SKIPPED ] Render.Draws (0 ms)
[  PASSED  ] 0 tests.
</system-out>
  </testcase>
  <testcase name="Render.Passes" classname="Render.Passes" time="0.01" status="run">
    <system-out>[       OK ] Render.Passes (0 ms)
</system-out>
  </testcase>
  <testcase name="peak_memory" classname="peak_memory" time="0.2" status="notrun">
    <skipped message="SKIP_RETURN_CODE=77"/>
    <system-out>starting
headless memory: skipped in a sanitizer build

</system-out>
  </testcase>
  <testcase name="silent" classname="silent" time="0.1" status="notrun">
    <skipped message="SKIP_RETURN_CODE=77"/>
  </testcase>
</testsuite>
"""


class SkipReasonsTest(unittest.TestCase):
    def run_tool(self, path):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = skip_reasons.main(["skip_reasons.py", path])
        return code, out.getvalue()

    def test_each_skipped_test_has_its_reason(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "skipped.xml")
            with open(path, "w", encoding="utf-8") as f:
                f.write(JUNIT)
            code, out = self.run_tool(path)
        self.assertEqual(code, 0)
        self.assertEqual(out.splitlines(), [
            "skipped: Render.Draws \u2014 no headless EGL context on this machine: EGL_BAD_DISPLAY / second line",
            "skipped: peak_memory \u2014 headless memory: skipped in a sanitizer build",
            "skipped: silent \u2014 no reason printed (SKIP_RETURN_CODE=77)",
        ])

    def test_a_missing_or_broken_file_is_one_line_and_no_error(self):
        with tempfile.TemporaryDirectory() as folder:
            broken = os.path.join(folder, "broken.xml")
            with open(broken, "w", encoding="utf-8") as f:
                f.write("<testsuite><testcase")
            for path in (os.path.join(folder, "missing.xml"), broken):
                code, out = self.run_tool(path)
                self.assertEqual(code, 0, path)
                self.assertEqual(len(out.splitlines()), 1, out)
                self.assertIn("cannot tell which tests were skipped", out)


if __name__ == "__main__":
    unittest.main()
