#!/usr/bin/env python3
"""scripts/check-decisions over a planted document: every name that is not in the tree is
reported with its line, and what is no name of the tree (sandbox paths, files the programs
write, outside functions, namespaces) is left alone."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Each line of the planted document, and the name the check must report on it (None: nothing).
LINES = [
    ("The account page: `kestrel/shell/account/tvq_account_manager_table_view_controller.h`.", None),
    ("A moved page: `kestrel/shell/gone/tvq_gone_view_controller.h`.", "kestrel/shell/gone/tvq_gone_view_controller.h"),
    ("A folder: `kestrel/core/models/`, a command: `scripts/fuzz --merge`.", None),
    ("A folder that went: `kestrel/tools/`.", "kestrel/tools/"),
    ("Both halves: `kestrel/core/models/tvq_data.{h,cpp}`.", None),
    ("One half gone: `kestrel/core/models/tvq_data.{h,mm}`.", "kestrel/core/models/tvq_data.mm"),
    ("A pattern: `fuzz/targets/<target>.cpp`, `scripts/make_*.py`.", None),
    ("A pattern matching nothing: `fuzz/targets/<target>.swift`.", "fuzz/targets/<target>.swift"),
    ("A file beside the one above: `content_database.h`.", None),
    ("A file of nowhere: `no_such_helper.cpp`.", "no_such_helper.cpp"),
    ("Run-time files: `Library/Caches/SharedObjectCache`, `<data>/tls/`, `activity-private.pem`,"
     " `$KESTREL_HOME/app`, `/proc/self/stat`, `https://example.com/a/b`.", None),
    ("A class: `TVQGameFeedItem`, its member `TVQGameFeedItem::summaryText`, `ui::Image::named`,"
     " `AppDelegate::launchSteps()`.", None),
    ("A class that is gone: `TVQGameGoneViewController`.", "TVQGameGoneViewController"),
    ("A member that is gone: `TVQGameFeedItem::goneMember`.", "goneMember"),
    ("A template: `ModelList<T>`, one that is gone: `TVQGoneList<T>`.", "TVQGoneList"),
    ("Outside names: `std::toupper`, `base::text::truncate`, `EVP_MD_fetch`, `SQLITE_OPEN_NOMUTEX`,"
     " `malloc_consolidate`, `delete:`, `-Og`, `DISCOVERY_MODE PRE_TEST`.", None),
]


class CheckDecisionsTest(unittest.TestCase):
    def test_reports_each_name_not_in_the_tree_with_its_line(self):
        with tempfile.NamedTemporaryFile("w", suffix=".md", delete=False) as document:
            document.write("\n".join(line for line, _ in LINES) + "\n")
        try:
            run = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "check-decisions"), document.name],
                                 capture_output=True, text=True)
        finally:
            os.unlink(document.name)
        self.assertEqual(run.returncode, 1, run.stderr)
        faults = [line for line in run.stderr.splitlines() if not line.startswith("check-decisions:")]
        for number, (line, name) in enumerate(LINES, 1):
            with self.subTest(line=line):
                reported = [fault for fault in faults if fault.split(":")[1] == str(number)]
                if name is None:
                    self.assertEqual(reported, [])
                else:
                    self.assertEqual(len(reported), 1, reported)
                    self.assertTrue(reported[0].endswith(name) or f" {name} " in reported[0], reported[0])
        self.assertIn(f"check-decisions: {len(faults)} name(s)", run.stderr)

    def test_a_class_named_only_in_a_comment_or_a_literal_is_not_in_the_sources(self):
        # A page is registered by its class name in a string literal beside the class itself;
        # a name that only a text or a comment holds is no class of the tree.
        source = """#include "kestrel/x/page.h"
class RegisteredPage {};
void registerPages() { add<RegisteredPage>("RegisteredPage"); }
const char* kOnlyNamed = "NamedOnlyInAText";
const char* kRaw = R"json({"class": "NamedOnlyInARawText"})json";
char quote = '"'; int big = 1'000'000; int AfterTheLiterals = 0;
// NamedOnlyInAComment
"""
        document = ("`RegisteredPage` `AfterTheLiterals` `NamedOnlyInAText` `NamedOnlyInARawText`"
                    " `NamedOnlyInAComment`\n")
        with tempfile.TemporaryDirectory() as tree:
            os.makedirs(os.path.join(tree, "kestrel", "x"))
            with open(os.path.join(tree, "kestrel", "x", "page.cpp"), "w") as out:
                out.write(source)
            with open(os.path.join(tree, "decisions.md"), "w") as out:
                out.write(document)
            run = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "check-decisions"), "--root", tree,
                                  os.path.join(tree, "decisions.md")], capture_output=True, text=True)
        missing = sorted(fault.split(" no class or member ")[1].split()[0]
                         for fault in run.stderr.splitlines() if " no class or member " in fault)
        self.assertEqual(missing, ["NamedOnlyInAComment", "NamedOnlyInARawText", "NamedOnlyInAText"], run.stderr)
        self.assertEqual(run.returncode, 1)


if __name__ == "__main__":
    unittest.main()
