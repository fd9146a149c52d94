#!/usr/bin/env python3
"""scripts/include_graph.py on a small tree of three layers: it passes the includes the links allow
(directly and through a lower layer), and refuses an upward include, an include of a library not
linked, and an include of test code, naming the file, the line and the target."""

import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "include_graph.py"


class IncludeGraphTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = Path(self.dir.name)
        # low <- mid <- top, and side beside mid that nobody links.
        self.write("low/Low.h", "#pragma once\n")
        self.write("low/Low.cpp", '#include "low/Low.h"\n')
        self.write("side/Side.h", "#pragma once\n")
        self.write("mid/Mid.h", '#pragma once\n#include "low/Low.h"\n')
        self.write("mid/Mid.cpp", '#include "mid/Mid.h"\n')
        self.write("top/Top.cpp", '#include "mid/Mid.h"\n#include "low/Low.h"\n')
        self.write("tests/Helper.h", "#pragma once\n")

    def tearDown(self):
        self.dir.cleanup()

    def write(self, relative, text):
        path = self.root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def run_script(self, *args):
        targets = [
            {"name": "low", "dir": str(self.root / "low"), "links": [], "sources": [str(self.root / "low/Low.cpp")]},
            {"name": "side", "dir": str(self.root / "side"), "links": [], "sources": []},
            {"name": "mid", "dir": str(self.root / "mid"), "links": ["low"], "sources": [str(self.root / "mid/Mid.cpp")]},
            {"name": "top", "dir": str(self.root / "top"), "links": ["mid"], "sources": [str(self.root / "top/Top.cpp")]},
        ]
        layers = self.root / "layers.json"
        layers.write_text(json.dumps({"root": str(self.root), "targets": targets}))
        return subprocess.run([sys.executable, str(SCRIPT), "--layers", str(layers), *args],
                              capture_output=True, text=True)

    def test_includes_the_links_allow_pass_and_the_stamp_is_written(self):
        stamp = self.root / "stamps" / "top.checked"
        for target in ("low", "mid", "top"):
            result = self.run_script("--check", target, "--stamp", str(stamp))
            self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(stamp.exists())
        graph = self.run_script()
        self.assertEqual(graph.returncode, 0, graph.stdout)
        self.assertIn("0 fault(s)", graph.stdout)

    def test_faults_are_refused_with_file_line_and_target(self):
        cases = [
            ("low/Low.cpp", '#include "low/Low.h"\n#include "mid/Mid.h"\n', "low",
             "low/Low.cpp:2: error: low includes mid/Mid.h of mid, which low does not link"),
            ("mid/Mid.h", '#pragma once\n#include "side/Side.h"\n', "mid",
             "mid/Mid.h:2: error: mid includes side/Side.h of side, which mid does not link"),
            ("top/Top.cpp", '#include "tests/Helper.h"\n', "top",
             "top/Top.cpp:1: error: top includes tests/Helper.h, which is test code"),
        ]
        for relative, text, target, message in cases:
            with self.subTest(relative=relative):
                original = (self.root / relative).read_text()
                self.write(relative, text)
                stamp = self.root / "stamp"
                result = self.run_script("--check", target, "--stamp", str(stamp))
                self.write(relative, original)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertFalse(stamp.exists())

    def test_the_printed_graph_shows_a_cycle(self):
        self.write("low/Low.cpp", '#include "low/Low.h"\n#include "mid/Mid.h"\n')
        graph = self.run_script()
        self.assertEqual(graph.returncode, 1)
        self.assertIn("cycle: low -> mid -> low", graph.stdout)
        self.assertIn("NOT LINKED", graph.stdout)


if __name__ == "__main__":
    unittest.main()
