#!/usr/bin/env python3
"""The check of the combined build finds what it is there to find: files planted with a helper left
in view of the files after them, a using-directive at file scope, a macro left defined, a
constant of their own; and passes files that keep all that to themselves."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "unity_check.py")

# Two files that each mean something different by Scale: combined, the first file's helper would
# join the second's overloads, and the second's call Scale(2) would pick the first's Scale(int).
LEAKY_FIRST = """\
#include <cstdint>
namespace {
int Scale(int v) { return v * 10; }
}  // namespace
using namespace std;
#define TWICE(x) ((x) * 2)
const int kLimit = 4;
int First() { return Scale(1) + TWICE(kLimit); }
"""
LEAKY_SECOND = """\
static double Scale(double v) { return v / 2; }
typedef double Real;
using std::size_t;
double Second() { return Scale(2); }
"""
SOUND = """\
#include <cstdint>
namespace {
namespace KW_LOCAL {
using namespace std;
int Scale(int v) { return v * 10; }
const int kLimit = 4;
}  // namespace KW_LOCAL
}  // namespace
#define TWICE(x) ((x) * 2)
extern const int kShared = 3;
int First() {
    using namespace KW_LOCAL;
    return Scale(1) + TWICE(kLimit) + kShared;
}
struct Counter {
    static int count;
    int Next() { static int calls = 0; return ++calls; }
};
int Counter::count = 0;
#undef TWICE
"""
# The file's own scale and helper named bare from a public function: combined after a file whose
# headers declare a kScale or a Twice of their own, the call would take theirs without a word.
UNSAID = """\
namespace {
namespace KW_LOCAL {
constexpr float kScale = 0.5f;
int Twice(int v) { return 2 * v; }
enum Mode { kFast, kSlow };
}  // namespace KW_LOCAL
}  // namespace
float Public(float angle, int n) { return angle * kScale + Twice(n); }
int Speed(int kSlow) { return kSlow; }
int Other() { return kFast; }
int Said(int n) { return KW_LOCAL::Twice(n) + KW_LOCAL::kFast; }
int Directed(int n) {
    using namespace KW_LOCAL;
    return Twice(n) + kSlow;
}
"""
# Compiled on its own, a KW_LOCAL outside an anonymous namespace would be one namespace for every
# such file of the program.
UNSHELTERED = """\
namespace KW_LOCAL {
int Scale(int v) { return v; }
}  // namespace KW_LOCAL
"""


def run_check(files):
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for name, text in files:
            path = os.path.join(folder, name)
            with open(path, "w") as f:
                f.write(text)
            paths.append(path)
        done = subprocess.run([sys.executable, CHECK] + paths, capture_output=True, text=True)
        return done.returncode, done.stdout.replace(folder + os.sep, "")


class PlantedFaults(unittest.TestCase):
    def test_a_helper_two_files_leave_in_view_is_named_with_both_files(self):
        code, out = run_check([("first.cpp", LEAKY_FIRST), ("second.cpp", LEAKY_SECOND)])
        self.assertEqual(code, 1, out)
        self.assertIn("`Scale` is left in view by more than one of its files: first.cpp:3, second.cpp:1", out)

    def test_every_kind_of_leak_is_reported_where_it_stands(self):
        code, out = run_check([("first.cpp", LEAKY_FIRST), ("second.cpp", LEAKY_SECOND)])
        self.assertEqual(code, 1)
        for expected in [
            "first.cpp:3: the anonymous namespace opened on line 2 holds `Scale` outside `namespace KW_LOCAL`",
            "first.cpp:5: `using namespace std` outside a function",
            "first.cpp:7: the constant `kLimit` outside `namespace KW_LOCAL`",
            "first.cpp:6: the macro TWICE is not #undef'd before the file ends",
            "second.cpp:1: the static `Scale` outside `namespace KW_LOCAL`",
            "second.cpp:2: the type name `Real` outside `namespace KW_LOCAL`",
            "second.cpp:3: the using-declaration `using std :: size_t` outside a function",
        ]:
            self.assertIn(expected, out)

    def test_a_files_own_namespace_must_stand_in_an_anonymous_one(self):
        code, out = run_check([("alone.cpp", UNSHELTERED)])
        self.assertEqual(code, 1)
        self.assertIn("alone.cpp:1: `namespace KW_LOCAL` stands outside an anonymous namespace", out)

    def test_a_files_own_name_said_bare_outside_its_namespace_is_reported(self):
        code, out = run_check([("unsaid.cpp", UNSAID)])
        self.assertEqual(code, 1)
        for name, line in (("kScale", 8), ("Twice", 8), ("kFast", 10)):
            self.assertIn(f"unsaid.cpp:{line}: `{name}` is the file's own, but code outside `namespace KW_LOCAL` "
                          "names it without", out)
        # A parameter of that name, the qualified names and the function that takes the namespace in pass.
        self.assertEqual(out.count("is the file's own"), 3, out)

    def test_files_that_keep_their_own_to_themselves_pass(self):
        code, out = run_check([("first.cpp", SOUND), ("second.cpp", SOUND.replace("First", "Second"))])
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
