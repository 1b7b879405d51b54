#!/usr/bin/env python3
"""The layer check on small made-up source trees: what it lets through and what it refuses.

Usage: check_layers_test.py PATH/TO/check_layers.py
"""
import contextlib
import importlib
import io
import os
import sys
import tempfile
import unittest

CHECKER = None

# Files every tree holds, so that each include below names a file that exists.
GROUND = ["base/Program.h", "platform/files/Disk.h", "platform/pure/TextScreen.h",
          "platform/terminal/TerminalSignals.h", "platform/time/Clock.h", "platform/Platform.h", "ui/KeyWaits.h", "recovery/RunStep.h",
          "records/ShowtimeSyntax.h", "maintenance/LocateTitle.h", "listing/TitleListing.h",
          "schedule/ScheduleOutput.h", "cli/Schedule.h", "app/MenuBar.h"]

# (file, the line it holds, the text the check must print; None: the check passes).
CASES = [
    ("ui/LineEntry.cpp", '#include "platform/files/Disk.h"', None),
    ("ui/LineEntry.cpp", '#include "ui/KeyWaits.h"', None),
    ("records/SearchMatch.cpp", '#include "base/Program.h"', None),
    ("maintenance/Add.cpp", '#include "records/ShowtimeSyntax.h"', None),
    ("schedule/Read.cpp", '#include "recovery/RunStep.h"', None),
    ("cli/Export.cpp", '#include "schedule/ScheduleOutput.h"', None),
    ("app/main.cpp", '#include "cli/Schedule.h"', None),
    ("platform/terminal/Terminal.cpp", "#include <curses.h>", None),
    ("platform/files/FileSystem.cpp", "#include <sys/stat.h>", None),
    ("platform/terminal/Terminal.h", '#include "platform/pure/TextScreen.h"', None),
    ("platform/time/LocalZone.cpp", '#include "platform/files/Disk.h"', None),
    ("platform/Platform.h", '#include "platform/time/Clock.h"', None),
    ("ui/KeyWaits.cpp", '#include "platform/Platform.h"', None),
    ("maintenance/Add.cpp", "#include <string>", None),
    # The pure rules on records lie below the platform: its calendar, its UTF-8.
    ("platform/time/Clock.cpp", '#include "records/ShowtimeSyntax.h"', None),
    ("platform/pure/Cp437.cpp", '#include "records/ShowtimeSyntax.h"', None),
    # Upward and sideways.
    ("base/Tables.h", '#include "platform/files/Disk.h"', "src/base may not use src/platform"),
    ("platform/files/Disk.cpp", '#include "ui/KeyWaits.h"',
     "src/platform/files may not use src/ui"),
    # The sub-folders of the platform against each other.
    ("platform/pure/TextScreen.cpp", '#include "platform/files/Disk.h"',
     "src/platform/pure may not use src/platform/files"),
    ("platform/files/Disk.cpp", '#include "platform/time/Clock.h"',
     "src/platform/files may not use src/platform/time"),
    ("platform/pure/KeyReader.cpp", '#include "platform/Platform.h"',
     "src/platform/pure may not use src/platform"),
    ("platform/pure/KeyReader.cpp", "#include <unistd.h>", "<unistd.h> may be included only in"),
    ("platform/Gadgets/Box.cpp", '#include "base/Program.h"',
     "src/platform/Gadgets is not in the layer table"),
    ("ui/LineEntry.cpp", '#include "recovery/RunStep.h"', "src/ui may not use src/recovery"),
    ("records/SearchMatch.cpp", '#include "platform/files/Disk.h"',
     "src/records may not use src/platform"),
    ("records/SearchMatch.cpp", '#include "ui/KeyWaits.h"', "src/records may not use src/ui"),
    ("recovery/Prompt.cpp", '#include "records/ShowtimeSyntax.h"',
     "src/recovery may not use src/records"),
    ("listing/List.cpp", '#include "maintenance/LocateTitle.h"',
     "src/listing may not use src/maintenance"),
    ("schedule/Out.cpp", '#include "listing/TitleListing.h"',
     "src/schedule may not use src/listing"),
    ("maintenance/Add.cpp", '#include "cli/Schedule.h"', "src/maintenance may not use src/cli"),
    ("cli/Export.cpp", '#include "app/MenuBar.h"', "src/cli may not use src/app"),
    # The headers that reach the terminal, the disk or the process.
    ("maintenance/Add.cpp", "#include <curses.h>", "<curses.h> may be included only in"),
    ("ui/KeyWaits.cpp", "#include <ncursesw/curses.h>", "<ncursesw/curses.h> may be included"),
    ("app/main.cpp", "#include <unistd.h>", "<unistd.h> may be included only in"),
    ("recovery/Prompt.cpp", "#include <fcntl.h>", "<fcntl.h> may be included only in"),
    ("schedule/Out.cpp", "#include <fstream>", "<fstream> may be included only in"),
    ("listing/List.cpp", "#include <sys/stat.h>", "<sys/stat.h> may be included only in"),
    ("records/Key.h", "#include <termios.h>", "<termios.h> may be included only in"),
    ("base/Program.cpp", "  #  include <poll.h>", "<poll.h> may be included only in"),
    ("ui/KeyWaits.cpp", '#include "curses.h"', '"curses.h" may be included only in'),
    # The clock and the environment are read in the platform only.
    ("platform/time/Clock.cpp", "#include <ctime>", None),
    ("platform/time/Environment.cpp", '  return std::getenv("TZ");', None),
    ("platform/terminal/TerminalInput.cpp", "  const long long now = std::time(nullptr);", None),
    ("cli/Export.cpp", "#include <ctime>", "<ctime> may be included only in"),
    ("schedule/Out.cpp", "#include <time.h>", "<time.h> may be included only in"),
    ("platform/pure/KeyReader.cpp", "#include <ctime>", "<ctime> may be included only in"),
    ("cli/Export.cpp", '  const char* tz = std::getenv("TZ");', "std::getenv may be called only in"),
    ("app/main.cpp", '  if (getenv ("TERM")) {}', "getenv may be called only in"),
    ("ui/KeyWaits.cpp", '  const char* d = secure_getenv("ESCDELAY");', "secure_getenv may be"),
    ("cli/Export.cpp", "  const long long now = std::time(nullptr);", "std::time may be called"),
    ("records/Day.cpp", "  now = ::time(NULL);", "time may be called only in"),
    ("schedule/Out.cpp", "  localtime_r(&now, &parts);", "localtime_r may be called only in"),
    ("listing/List.cpp", "  std::tm* t = std::localtime(&now);", "std::localtime may be called"),
    ("cli/Export.cpp", "  auto t = std::chrono::system_clock::now();",
     "system_clock::now may be called only in"),
    ("platform/pure/KeyReader.cpp", "  now = time(nullptr);", "time may be called only in"),
    # Words in comments and strings, and calls of other things named so, are no calls.
    ("cli/Export.cpp", '  // the time (in seconds) that getenv("TZ") gives', None),
    ("cli/Export.cpp", '  Print("military (24-hour) time (default)", \'(\');', None),
    ("cli/Export.cpp", "  t = clock.time(); p->time(); PutSceneTime(x); runtime(y);", None),
    ("cli/Export.cpp", "  /* localtime_r(&t) */ int x = 0;", None),
    ("cli/Export.cpp", '  const char* help = R"x(the time (local))x";', None),
    ("cli/Export.cpp", '  const char* s = "a \\" time(";', None),
    # Names the check cannot place.
    ("ui/KeyWaits.cpp", '#include "KeyWaits.h"', "is not named from src/"),
    ("ui/KeyWaits.cpp", '#include "../platform/Disk.h"', "is not named from src/"),
    ("ui/KeyWaits.cpp", '#include "platform/Gone.h"', "is not a file of src/"),
    ("widgets/Box.cpp", '#include "base/Program.h"', "src/widgets is not in the layer table"),
    ("Loose.cpp", '#include "base/Program.h"', "outside the layer folders"),
]


def run_check(files):
    with tempfile.TemporaryDirectory() as top:
        for rel, text in files.items():
            path = os.path.join(top, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            code = CHECKER.main(["check_layers.py", top])
        return code, out.getvalue()


class LayerCheck(unittest.TestCase):
    def test_cases(self):
        for rel, line, expected in CASES:
            with self.subTest(file=rel, line=line):
                files = {g: "#pragma once\n" for g in GROUND}
                files[rel] = "// a file\n" + line + "\n"
                code, out = run_check(files)
                if expected is None:
                    self.assertEqual((code, out), (0, ""))
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(f"src/{rel}", out)
                    self.assertIn(expected, out)

    def test_names_the_line_of_the_include(self):
        files = {g: "#pragma once\n" for g in GROUND}
        files["ui/KeyWaits.cpp"] = '#include "ui/KeyWaits.h"\n\n#include "app/MenuBar.h"\n'
        code, out = run_check(files)
        self.assertEqual(code, 1)
        self.assertIn('src/ui/KeyWaits.cpp:3: src/ui may not use src/app ("app/MenuBar.h")', out)

    def test_every_fault_is_listed(self):
        files = {g: "#pragma once\n" for g in GROUND}
        files["base/A.h"] = '#include "ui/KeyWaits.h"\n#include <unistd.h>\n'
        files["records/B.h"] = '#include "platform/files/Disk.h"\n'
        code, out = run_check(files)
        self.assertEqual(code, 1)
        self.assertIn("src/base/A.h:1:", out)
        self.assertIn("src/base/A.h:2:", out)
        self.assertIn("src/records/B.h:1:", out)

    def test_calls_are_found_past_comments_and_strings_of_many_lines(self):
        files = {g: "#pragma once\n" for g in GROUND}
        files["cli/Now.cpp"] = ("/* a comment of two lines:\n   time(nullptr) */\n"
                                'const char* text = R"(\ngetenv("TZ")\n)";\n'
                                "long long Now() { return std::time(nullptr); }\n")
        code, out = run_check(files)
        self.assertEqual(code, 1)
        self.assertEqual(out.count("may be called only in"), 1, out)
        self.assertIn("src/cli/Now.cpp:6: std::time may be called only in src/platform", out)

    def test_two_folders_that_include_each_other_are_a_cycle(self):
        files = {g: "#pragma once\n" for g in GROUND}
        files["ui/A.h"] = '#include "recovery/RunStep.h"\n'
        files["recovery/B.h"] = '#include "ui/KeyWaits.h"\n'
        code, out = run_check(files)
        self.assertEqual(code, 1)
        self.assertIn("folders include each other: recovery -> ui -> recovery", out)


if __name__ == "__main__":
    checker_path = sys.argv.pop(1)
    sys.dont_write_bytecode = True  # leave no cache beside the checker in the source tree
    sys.path.insert(0, os.path.dirname(os.path.abspath(checker_path)))
    CHECKER = importlib.import_module(os.path.splitext(os.path.basename(checker_path))[0])
    unittest.main()
