#!/usr/bin/env python3
"""scripts/check-pictures over a small tree: every way a picture is named by a literal is read
and a name no resource holds fails with its file and line; names built at run time, pictures
asked for only if present, comments and the widget's own bundle are left as they should be."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

SOURCE = """\
constexpr char kArrow[] = "kept_arrow";
const std::string kGone = "gone_constant";
void show() {
  view->setImage(ui::Image::named("kept_plain"));
  view->setImage(ui::Image::named("gone_plain"));
  view->setImage(ui::Image::named(on ? "kept_on" : "gone_off"));
  view->setImage(ui::Image::named(std::string("gone_string")));
  view->setImage(ui::Image::named("kept_sized.jpg"));
  view->setImage(ui::Image::named("Kept.bundle"));
  view->setImage(ui::Image::named(kArrow));
  view->setImage(ui::Image::named(kGone));
  view->setImage(ui::Image::named(skin + ".bundle/" + name));
  view->setImage(ui::Image::namedIfPresent("maybe_missing"));
  // view->setImage(ui::Image::named("gone_in_a_comment"));
  view->setImage(ui::Image::named(""));
}
void event(const std::string& name) { log(name); }
void later() {
  auto makeButton = [](const char* normal, const char* selected) {
    auto button = ui::Button::make();
    button->setImage(ui::Image::named(normal), ui::ControlState::Normal);
    button->setImage(ui::Image::named(selected), ui::ControlState::Selected);
    return button;
  };
  makeButton("kept_plain", "gone_selected");
  event("not_a_picture");
}
"""
WIDGET = 'auto icon = ui::Image::named("widget_icon");\n'

RESOURCES = ["resources/kept_plain@2x.png", "resources/kept_on.png", "resources/kept_sized@3x.jpg",
             "resources/Kept.bundle/", "resources/kept_arrow@2x.png", "resources/vesko/widget_icon@2x.png",
             "resources/widget_icon@2x.png"]


def run(tree):
    return subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "check-pictures"), tree],
                          capture_output=True, text=True)


class CheckPicturesTest(unittest.TestCase):
    def test_reads_every_literal_form_and_fails_on_each_name_no_resource_holds(self):
        with tempfile.TemporaryDirectory() as tree:
            for path in RESOURCES:
                os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
                if not path.endswith("/"):
                    open(os.path.join(tree, path), "wb").close()
            os.makedirs(os.path.join(tree, "kestrel", "x"))
            with open(os.path.join(tree, "kestrel", "x", "page.cpp"), "w") as out:
                out.write(SOURCE)
            os.makedirs(os.path.join(tree, "vesko"))
            with open(os.path.join(tree, "vesko", "strip.cpp"), "w") as out:
                out.write(WIDGET)
            done = run(tree)
            self.assertEqual(done.returncode, 1, done.stderr)
            reported = sorted(line.split(": ", 1)[0] + " " + line.split('"')[1]
                              for line in done.stderr.splitlines() if "is in no file" in line)
            self.assertEqual(reported, [
                "kestrel/x/page.cpp:11 gone_constant",
                "kestrel/x/page.cpp:25 gone_selected",
                "kestrel/x/page.cpp:5 gone_plain",
                "kestrel/x/page.cpp:6 gone_off",
                "kestrel/x/page.cpp:7 gone_string",
            ])
            # The widget's names are looked up in its own bundle only, not in the app's.
            os.remove(os.path.join(tree, "resources", "vesko", "widget_icon@2x.png"))
            self.assertIn('vesko/strip.cpp:1: the picture "widget_icon"', run(tree).stderr)


if __name__ == "__main__":
    unittest.main()
