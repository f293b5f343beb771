#!/usr/bin/env python3
"""Fails when a test that starts a thread of its own is not in a suite whose
name ends in "Threads".

CTest gives the label "threads" by that suffix alone (tests/CMakeLists.txt),
and CI runs the label under ThreadSanitizer: a threaded test in a suite of
another name would never be seen by it. The marks below are what starts a
second thread in a test: a thread of the standard library or of JUCE, the
loopback news server, a news check, the watchdog of the hostile-file tests,
an import of older presets (it converts on a thread of its own), and the two signal blocks that start
threads of their own: the convolver (its tail runs on a background thread)
and the file player (it loads on one). A test counts as threaded when its body or its
fixture's class uses one of them.

    check_thread_suites.py TESTS_FOLDER
"""

import pathlib
import re
import sys

MARKS = [
    r"std::thread\b", r"std::jthread\b", r"std::async\b",
    r"\bstartThread\b", r"\bstartRealtimeThread\b",
    r":\s*(?:public\s+|private\s+)?juce::Thread\b",
    r"\bThreadPool\b", r"\bTimeSliceThread\b",
    r"\bLoopbackHttpServer\b", r"\bstartCheck\b", r"\bstartNewsCheck\b",
    r"\bendsWithin\b", r"\bFifoWatchdog\b", r"\bimportOlderPresetsWithDialog\b",
    r"\bBackgroundHold\b", r"\b(?:wendle::)?(?:Tail)?Convolver\b", r"\b(?:wendle::)?Playback\b",
]
MARK = re.compile("|".join(MARKS))
TEST = re.compile(r"^\s*TEST(?:_F|_P)?\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)


def strip_comments_and_strings(text):
    """Blanks comments and string literals (keeping the line breaks), so that
    braces and words inside them count for nothing."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def braced_block(text, start):
    """The text from the first '{' at or after start to its matching '}'."""
    opening = text.find("{", start)
    if opening < 0:
        return ""
    depth = 0
    for i in range(opening, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[opening:i + 1]
    return text[opening:]


def fixture_body(text, name):
    match = re.search(r"\b(?:class|struct)\s+" + name + r"\b[^;{]*\{", text)
    return braced_block(text, match.start()) if match else ""


def main():
    folder = pathlib.Path(sys.argv[1])
    misplaced = []
    for source in sorted(folder.rglob("*.cpp")):
        text = strip_comments_and_strings(source.read_text(encoding="utf-8"))
        for test in TEST.finditer(text):
            suite, name = test.group(1), test.group(2)
            if suite.endswith("Threads"):
                continue
            body = braced_block(text, test.end())
            if test.group(0).lstrip().startswith("TEST_F"):
                body += fixture_body(text, suite)
            mark = MARK.search(body)
            if mark:
                line = text.count("\n", 0, test.start()) + 1
                misplaced.append(f"{source.relative_to(folder)}:{line}: {suite}.{name} uses {mark.group(0).strip()}")

    for entry in misplaced:
        print(entry)
    if misplaced:
        print(f"{len(misplaced)} threaded test(s) outside a suite named ...Threads: "
              "ThreadSanitizer would not run them")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
