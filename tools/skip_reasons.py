#!/usr/bin/env python3
"""Says why each test of a ctest run was skipped, from the run's JUnit file (ctest --output-junit).

    tools/skip_reasons.py build/Testing/skipped.xml

prints one line per skipped test, "skipped: NAME — reason", and nothing when none was skipped.
The reason is the message of GoogleTest's GTEST_SKIP() (the lines after "file:line: Skipped"), or,
for a script that exits with its SKIP_RETURN_CODE, the last line it printed. A missing or broken
file is said in one line and is not an error: the tests themselves passed or failed already.
"""
import sys
import xml.etree.ElementTree as ElementTree


def gtest_reason(lines):
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            message = []
            for text in lines[i + 1:]:
                if text.startswith("[  SKIPPED ]"):
                    break
                if text.strip():
                    message.append(text.strip())
            return " / ".join(message) or None
    return None


def reason_of(case):
    lines = (case.findtext("system-out") or "").splitlines()
    reason = gtest_reason(lines)
    if reason:
        return reason
    printed = [line.strip() for line in lines if line.strip()]
    if printed:
        return printed[-1]
    skipped = case.find("skipped")
    why = skipped.get("message") if skipped is not None else None
    return "no reason printed" + (" (%s)" % why if why else "")


def skipped_tests(path):
    """[(name, reason)] of the tests that did not run, in the order of the file."""
    root = ElementTree.parse(path).getroot()
    out = []
    for case in root.iter("testcase"):
        if case.get("status") == "notrun" or case.find("skipped") is not None:
            out.append((case.get("name", "?"), reason_of(case)))
    return out


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip())
        return 2
    try:
        skipped = skipped_tests(argv[1])
    except (OSError, ElementTree.ParseError) as e:
        print("skipped: cannot tell which tests were skipped (%s: %s)" % (argv[1], e))
        return 0
    for name, reason in skipped:
        print("skipped: %s \u2014 %s" % (name, reason))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
