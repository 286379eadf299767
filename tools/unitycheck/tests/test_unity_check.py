#!/usr/bin/env python3
"""The check of the combined build finds what it is there to find: files planted with a helper left
in view of the files after them, a using-directive at file scope, a macro left defined, a
constant of their own, a function or type that no header declares, a `#pragma pack` left in force;
and passes files that keep all that to themselves. The planted overload and packing are also
compiled, alone and combined as the build combines them, to show that they change what the later
file means."""
import json
import os
import shutil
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
#include "sound.h"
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
# The public interface of the sound files: their functions and their class.
SOUND_HEADER = """\
#pragma once
int First();
int Second();
struct Counter;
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


# A helper left at file scope without `static` and declared in no header: combined, the second
# file's call PlantedHalf(3), meant for its own PlantedHalf(double), takes this better match.
HALF_FIRST = """\
int PlantedHalf(int v) { return v / 2; }
"""
HALF_SECOND = """\
#include <cstdio>
namespace {
namespace KW_LOCAL {
double PlantedHalf(double v) { return v / 2; }
}  // namespace KW_LOCAL
}  // namespace
int main() {
    using namespace KW_LOCAL;
    const double half = PlantedHalf(3);
    std::printf("%g\\n", half);
}
"""
# A packing pushed and never popped: combined, the second file's struct is packed too.
PACK_FIRST = """\
namespace {
namespace KW_LOCAL {
#pragma pack(push, 1)
struct Wire {
    char tag;
    int value;
};
}  // namespace KW_LOCAL
}  // namespace
"""
PACK_SECOND = """\
#include <cstdio>
namespace {
namespace KW_LOCAL {
struct Record {
    char tag;
    int value;
};
}  // namespace KW_LOCAL
}  // namespace
int main() { std::printf("%zu\\n", sizeof(KW_LOCAL::Record)); }
"""

# Functions and types at file scope, and the header that declares some of them: what it declares
# is the file's public interface; the rest is left in view.
DECLARING_HEADER = """\
#pragma once
#define HANDLER(name) void name(int argc, double* args)
int Public(int v);
int Inside();
struct Declared;
struct Outer {
    struct Inner;
    int Method() const;
    friend bool operator==(const Outer&, const Outer&);
};
namespace kw {
int Declared();
}  // namespace kw
HANDLER(F_Declared);
"""
DECLARING = """\
#include "declaring.h"
#include <cstddef>
int Public(int v) { return v; }
int Helper(int v) { return v; }
namespace kw {
int Declared() { return 1; }
int Inside() { return 2; }
}  // namespace kw
int Outer::Method() const { return 3; }
bool operator==(const Outer&, const Outer&) { return true; }
struct Declared { int b; };
struct Outer::Inner { int c; };
struct Loose { int a; };
enum Colour { kRed, kGreen };
enum { kAlone = 3 };
enum class Mode { kFast };
namespace std {
template <> struct hash<Declared> { size_t operator()(const Declared&) const { return 0; } };
}  // namespace std
HANDLER(F_Declared) {}
HANDLER(F_Undeclared) {}
extern "C" __attribute__((visibility("default"))) int Exported() { return 4; }
int main() { return 0; }
namespace {
namespace KW_LOCAL {
struct Kept { int d; };
enum Shade { kDark };
int Hidden() { return 5; }
}  // namespace KW_LOCAL
}  // namespace
"""


def write_files(folder, files):
    paths = []
    for name, text in files:
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(text)
        paths.append(path)
    return paths


def run_check(files, headers=()):
    """The check's exit code and report on the sources, with the headers beside them."""
    with tempfile.TemporaryDirectory() as folder:
        write_files(folder, headers)
        paths = write_files(folder, files)
        done = subprocess.run([sys.executable, CHECK] + paths, capture_output=True, text=True)
        return done.returncode, done.stdout.replace(folder + os.sep, "")


def run_program(files, combined):
    """What the program of the files prints, built from the last file alone or from all of them
    combined as the build combines a batch: each after a KW_LOCAL of its own."""
    compiler = os.environ.get("CXX") or shutil.which("c++")
    with tempfile.TemporaryDirectory() as folder:
        paths = write_files(folder, files)
        unity = os.path.join(folder, "unity.cpp")
        with open(unity, "w") as f:
            for k, path in enumerate(paths if combined else paths[-1:]):
                f.write(f'#undef KW_LOCAL\n#define KW_LOCAL unity_{k}\n#include "{path}"\n')
        program = os.path.join(folder, "program")
        subprocess.run([compiler, "-std=c++20", "-w", "-o", program, unity], check=True)
        return subprocess.run([program], capture_output=True, text=True, check=True).stdout.strip()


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
        code, out = run_check([("first.cpp", SOUND), ("second.cpp", SOUND.replace("First", "Second"))],
                              headers=[("sound.h", SOUND_HEADER)])
        self.assertEqual(code, 0, out)


class PlantedMeaningChanges(unittest.TestCase):
    """Leaks that compile in the combined build and change what a later file does."""

    CASES = [
        # (the files, what the last prints alone and combined, the report on the first)
        ([("half_first.cpp", HALF_FIRST), ("half_second.cpp", HALF_SECOND)], "1.5", "1",
         "half_first.cpp:1: the function `PlantedHalf` has external linkage outside `namespace KW_LOCAL` and no "
         "header this file includes declares it"),
        ([("pack_first.cpp", PACK_FIRST), ("pack_second.cpp", PACK_SECOND)], "8", "5",
         "pack_first.cpp:3: `#pragma pack(push…)` is never popped"),
    ]

    def test_the_leak_changes_the_later_file_and_is_reported_where_it_stands(self):
        for files, alone, combined, report in self.CASES:
            with self.subTest(file=files[0][0]):
                self.assertEqual(run_program(files, combined=False), alone)
                self.assertEqual(run_program(files, combined=True), combined)
                code, out = run_check(files)
                self.assertEqual(code, 1, out)
                self.assertIn(report, out)
                self.assertNotIn(files[1][0], out)


class PublicInterface(unittest.TestCase):
    def test_only_what_no_included_header_declares_is_reported(self):
        code, out = run_check([("declaring.cpp", DECLARING)], headers=[("declaring.h", DECLARING_HEADER)])
        self.assertEqual(code, 1, out)
        reported = {line.split(": ", 1)[0].split(":")[1]: line for line in out.splitlines() if ".cpp:" in line}
        expected = {
            4: "the function `Helper` has external linkage",
            # The header declares an Inside outside namespace kw, not this one.
            7: "the function `Inside` has external linkage",
            13: "the struct `Loose` outside `namespace KW_LOCAL`, declared in no header",
            14: "the enum `Colour` and its enumerators outside `namespace KW_LOCAL`",
            15: "the enumerators of an unnamed enum outside `namespace KW_LOCAL`",
            16: "the enum `Mode` outside `namespace KW_LOCAL`",
            21: "the function `F_Undeclared` has external linkage",
        }
        self.assertEqual(sorted(int(k) for k in reported), sorted(expected), out)
        for line, text in expected.items():
            self.assertIn(text, reported[str(line)])

    def test_the_same_files_with_their_headers_unread_report_every_function_and_type(self):
        # Without declaring.h beside it, nothing the file defines at file scope is public.
        code, out = run_check([("declaring.cpp", DECLARING)])
        self.assertEqual(code, 1, out)
        for name in ("Public", "Helper", "Declared", "operator=="):
            self.assertIn(f"`{name}`", out)
        for name in ("Method", "Inner", "Exported", "main", "Kept", "Shade", "Hidden", "hash"):
            self.assertNotIn(f"`{name}`", out)


class BuildFolder(unittest.TestCase):
    def test_the_headers_are_found_in_the_folders_the_compile_command_names(self):
        # A build's combined file, as CMake writes it, and its entry in compile_commands.json: the
        # sources include their header from a folder that only the command's -I names.
        with tempfile.TemporaryDirectory() as folder:
            os.makedirs(os.path.join(folder, "include", "area"))
            os.makedirs(os.path.join(folder, "build", "Unity"))
            write_files(os.path.join(folder, "include", "area"), [("api.h", "#pragma once\nint Public(int v);\n")])
            sources = write_files(folder, [
                ("one.cpp", '#include "area/api.h"\nint Public(int v) { return v; }\nint Helper(int v) { return v; }\n'),
                ("two.cpp", "#include <area/api.h>\ndouble Helper(double v) { return v; }\n"),
            ])
            unity = os.path.join(folder, "build", "Unity", "unity_0_cxx.cxx")
            with open(unity, "w") as f:
                for k, path in enumerate(sources):
                    f.write(f'#undef KW_LOCAL\n#define KW_LOCAL unity_{k}\n#include "{path}"\n')
            with open(os.path.join(folder, "build", "compile_commands.json"), "w") as f:
                json.dump([{"directory": os.path.join(folder, "build"), "file": unity,
                            "command": f"c++ -I{folder}/include -I {folder}/elsewhere -c {unity}"}], f)
            done = subprocess.run([sys.executable, CHECK, "--build", os.path.join(folder, "build")],
                                  capture_output=True, text=True)
            out = done.stdout.replace(folder + os.sep, "")
        self.assertEqual(done.returncode, 1, out)
        self.assertNotIn("`Public`", out)
        self.assertIn("one.cpp:3: the function `Helper` has external linkage", out)
        self.assertIn("two.cpp:2: the function `Helper` has external linkage", out)
        self.assertIn("`Helper` is left in view by more than one of its files: one.cpp:3, two.cpp:2", out)


class Packing(unittest.TestCase):
    CASES = [
        # (the file's pragmas around a struct, the line reported and its words, or None)
        (["#pragma pack(push, 1)", "#pragma pack(pop)"], None),
        (["#pragma pack(push, 2)", "#pragma pack(push, 1)", "#pragma pack(pop)", "#pragma pack(pop)"], None),
        (["#pragma pack(push)", "#pragma pack(1)", "#pragma pack(pop)"], None),
        (["#pragma pack(2)", "#pragma pack()"], None),
        (["#pragma pack(push, 1)"], (1, "`#pragma pack(push…)` is never popped")),
        (["#pragma pack(push, 2)", "#pragma pack(push, 1)", "#pragma pack(pop)"],
         (1, "`#pragma pack(push…)` is never popped")),
        (["#pragma pack(1)"], (1, "`#pragma pack(1)` is still in force where the file ends")),
        (["#pragma pack(push)", "#pragma pack(pop)", "#pragma pack(4)"],
         (3, "`#pragma pack(4)` is still in force where the file ends")),
        (["#pragma pack(pop)"], (1, "`#pragma pack(pop)` pops an alignment this file did not push")),
    ]

    def test_a_packing_the_file_does_not_undo_is_reported(self):
        for pragmas, expected in self.CASES:
            with self.subTest(pragmas=pragmas):
                lines = pragmas[:1] + ["namespace {", "namespace KW_LOCAL {", "struct Wire { char t; int v; };",
                                       "}  // namespace KW_LOCAL", "}  // namespace"] + pragmas[1:]
                # Line numbers of the pragmas after the first move down past the struct.
                code, out = run_check([("pack.cpp", "\n".join(lines) + "\n")])
                if expected is None:
                    self.assertEqual(code, 0, out)
                else:
                    line, text = expected
                    line = line if line == 1 else line + 5
                    self.assertEqual(code, 1, out)
                    self.assertIn(f"pack.cpp:{line}: {text}", out)
                    self.assertEqual(out.count("pack.cpp:"), 1, out)


if __name__ == "__main__":
    unittest.main()
