#!/usr/bin/env python3
"""Checks that compiling several source files as one (the unity build) cannot change what any of
them means.

Each combined file includes its sources one after another, and CMake defines KW_LOCAL before each
to a name of that source's own. A source therefore keeps what is its own alone in
`namespace { namespace KW_LOCAL { ... } }`, where no other file of its batch can see it. What a
source leaves at namespace scope outside that namespace reaches every file after it, so it may
not leave there:
  - anything of internal linkage: an anonymous namespace holding anything but KW_LOCAL, a static
    function or variable, a constant;
  - a using-directive or using-declaration, a namespace alias, a type alias or typedef;
  - a macro it does not #undef again before its end.
A using-directive inside a function, or inside the file's own namespace, stays in the file.

  unity_check.py --build DIR      checks every source of the combined files of the build in DIR
                                  (from its compile_commands.json)
  unity_check.py FILE...          checks the files as if they were combined in this order
"""

import argparse
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cppscan  # noqa: E402

_DEFINE = re.compile(r"#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)")
_UNDEF = re.compile(r"#\s*undef\s+([A-Za-z_][A-Za-z0-9_]*)")
_UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
_UNITY_ID = re.compile(r"^#define KW_LOCAL (\w+)", re.M)


class Problem:
    def __init__(self, path, line, name, message):
        self.path = path
        self.line = line
        self.name = name  # the name it leaves in view, when there is one
        self.message = message

    def __str__(self):
        return f"{self.path}:{self.line}: {self.message}"


def _depth0(tokens):
    """The tokens outside parentheses, brackets, braces and template arguments."""
    out, depth = [], 0
    for t in tokens:
        if t.text in ("(", "[", "{"):
            depth += 1
        elif t.text in (")", "]", "}"):
            depth -= 1
        elif depth == 0:
            out.append(t)
    return out


def _declared_name(decl):
    """The name a declaration introduces, as well as this reader can tell."""
    texts = decl.texts()
    rest = [t.text for t in cppscan._strip_template_prefix(decl.tokens)]
    if rest[:1] == ["using"] and len(rest) > 2 and rest[2] == "=":
        return rest[1]
    if rest[:1] in (["class"], ["struct"], ["union"], ["enum"]):
        names = [t for t in rest[1:4] if re.match(r"[A-Za-z_]\w*$", t) and t not in ("class", "struct")]
        return names[0] if names else None
    # A function's name stands before its first parenthesis; a variable's before '=', '{', '['
    # or ';'.
    tokens = decl.tokens
    for i, t in enumerate(tokens):
        if t.text in ("(", "=", "{", "[", ";"):
            j = i - 1
            while j >= 0 and tokens[j].kind != "id":
                if tokens[j].text in (")", ">"):
                    break
                j -= 1
            if j >= 0 and tokens[j].kind == "id":
                # typedef int (*Name)(...): the name sits inside the first parentheses.
                if t.text == "(" and tokens[j].text in ("typedef",):
                    break
                return tokens[j].text
            break
    ids = [t.text for t in decl.tokens if t.kind == "id"]
    return ids[-1] if ids else (texts[0] if texts else None)


def _is_function(decl):
    if decl.body == "block":
        return True
    top = _depth0(decl.tokens)
    texts = [t.text for t in decl.tokens]
    return "(" in texts and "=" not in [t.text for t in top] and decl.body is None and \
        _paren_before_assign(decl.tokens)


def _paren_before_assign(tokens):
    for t in tokens:
        if t.text == "=":
            return False
        if t.text == "(":
            return True
    return False


def _is_constant(decl):
    """A variable of namespace scope whose top-level const gives it internal linkage."""
    texts = [t.text for t in cppscan._strip_template_prefix(decl.tokens)]
    if not texts or texts[0] in ("extern", "using", "typedef", "template", "friend"):
        return False
    if "extern" in texts or "inline" in texts or _is_function(decl):
        return False
    if decl.body == "class":
        return False
    if "constexpr" in texts:
        return True
    if "const" not in texts:
        return False
    top = [t.text for t in _depth0(decl.tokens)]
    cut = len(top)
    for stop in ("=", ";"):
        if stop in top:
            cut = min(cut, top.index(stop))
    top = top[:cut]
    last_indirection = max([i for i, t in enumerate(top) if t in ("*", "&", "&&")], default=-1)
    return "const" in top[last_indirection + 1:]


def check_text(path, text):
    """The problems of one source file."""
    problems = []
    try:
        tokens, root = cppscan.scan(text)
    except cppscan.ScanError as e:
        return [Problem(path, 0, None, f"cannot be read: {e}")]

    for item in cppscan.walk(root):
        if isinstance(item, cppscan.Scope):
            if item.kind == "anonymous":
                others = [c for c in item.children if not (isinstance(c, cppscan.Scope) and c.kind == "local")]
                locals_ = [c for c in item.children if isinstance(c, cppscan.Scope) and c.kind == "local"]
                if others or len(locals_) != 1:
                    first = others[0] if others else item
                    line = first.line if isinstance(first, cppscan.Declaration) else first.open_line
                    name = _declared_name(first) if isinstance(first, cppscan.Declaration) else None
                    problems.append(Problem(path, line, name,
                                            f"the anonymous namespace opened on line {item.open_line} holds "
                                            f"{_what(name)} outside `namespace KW_LOCAL`: the files combined "
                                            "after this one would see it"))
            elif item.kind == "local":
                if item.parent.kind != "anonymous":
                    problems.append(Problem(path, item.open_line, None,
                                            "`namespace KW_LOCAL` stands outside an anonymous namespace: "
                                            "compiled on its own, its name is shared with every other such file"))
            elif item.kind == "namespace" and "=" in item.name:
                pass
            continue
        decl = item
        if decl.tokens[0].kind == "pp":
            continue
        if decl.scope.inside("local"):
            continue
        if decl.scope.kind == "anonymous":
            continue  # reported with its namespace
        texts = decl.texts()
        rest = [t.text for t in cppscan._strip_template_prefix(decl.tokens)]
        name = _declared_name(decl)
        if rest[:2] == ["using", "namespace"]:
            problems.append(Problem(path, decl.line, None,
                                    f"`using namespace {''.join(rest[2:-1])}` outside a function: the files "
                                    "combined after this one would see the namespace's names too; put it in "
                                    "the functions that need it"))
        elif rest[:1] == ["using"] and "=" not in rest:
            problems.append(Problem(path, decl.line, rest[-2] if len(rest) > 1 else None,
                                    f"the using-declaration `{' '.join(rest[:-1])}` outside a function: the "
                                    "files combined after this one would see the name too"))
        elif rest[:1] == ["using"] or rest[:1] == ["typedef"]:
            problems.append(Problem(path, decl.line, name,
                                    f"the type name `{name}` outside `namespace KW_LOCAL`: the files combined "
                                    "after this one would see it"))
        elif rest[:1] == ["namespace"] and "=" in rest:
            problems.append(Problem(path, decl.line, rest[1],
                                    f"the namespace alias `{rest[1]}` outside `namespace KW_LOCAL`: the files "
                                    "combined after this one would see it"))
        elif "static" in [t.text for t in _depth0(cppscan._strip_template_prefix(decl.tokens))][:6]:
            problems.append(Problem(path, decl.line, name,
                                    f"the static {_what(name)} outside `namespace KW_LOCAL`: the files combined "
                                    "after this one would see it"))
        elif _is_constant(decl):
            problems.append(Problem(path, decl.line, name,
                                    f"the constant `{name}` outside `namespace KW_LOCAL`: a constant of namespace "
                                    "scope is the file's own, and the files combined after this one would see it"))
        del texts

    defined = {}
    for t in tokens:
        if t.kind != "pp":
            continue
        m = _DEFINE.match(t.text)
        if m:
            defined.setdefault(m.group(1), t.line)
            continue
        m = _UNDEF.match(t.text)
        if m:
            defined.pop(m.group(1), None)
    for macro, line in sorted(defined.items(), key=lambda kv: kv[1]):
        problems.append(Problem(path, line, macro,
                                f"the macro {macro} is not #undef'd before the file ends: the files combined "
                                "after this one would see it"))
    return problems


def _what(name):
    return f"`{name}`" if name else "a declaration"


def check_batch(paths, texts=None):
    """The problems of sources combined in this order, each file's first, then the names that
    two files of the batch both leave in view."""
    problems = []
    seen = {}
    for path in paths:
        text = texts[path] if texts else open(path, encoding="utf-8", errors="replace").read()
        file_problems = check_text(path, text)
        problems.extend(file_problems)
        for p in file_problems:
            if p.name:
                seen.setdefault(p.name, []).append(p)
    clashes = []
    for name, found in seen.items():
        files = sorted({p.path for p in found})
        if len(files) > 1:
            clashes.append(f"`{name}` is left in view by {len(files)} files of one combined file: "
                           + ", ".join(f"{p.path}:{p.line}" for p in found))
    return problems, clashes


def unity_batches(build_dir):
    """The combined files of a build and the sources each includes, in order."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    batches = {}
    for entry in commands:
        source = entry["file"]
        if not os.path.isabs(source):
            source = os.path.join(entry["directory"], source)
        if "/Unity/unity_" not in source:
            continue
        with open(source, encoding="utf-8") as u:
            unity = u.read()
        batches[source] = (_UNITY_INCLUDE.findall(unity), len(_UNITY_ID.findall(unity)))
    return batches


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", help="a configured build folder")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args(argv)

    if args.build:
        batches = unity_batches(args.build)
        if not batches:
            print(f"{args.build}: no combined files in compile_commands.json: is the unity build off?")
            return 1
    else:
        if not args.files:
            parser.error("name a build folder or files")
        batches = {"(the files named)": (args.files, len(args.files))}

    failures = 0
    checked = set()
    file_problems = {}
    for unity, (sources, ids) in sorted(batches.items()):
        if args.build and ids != len(sources):
            print(f"{unity}: {len(sources)} sources but {ids} definitions of KW_LOCAL: the targets' "
                  "UNITY_BUILD_UNIQUE_ID must be KW_LOCAL")
            failures += 1
        for path in sources:
            if path not in file_problems:
                file_problems[path] = check_text(path, open(path, encoding="utf-8", errors="replace").read())
        for path in sources:
            if path in checked:
                continue
            checked.add(path)
            for p in file_problems[path]:
                print(p)
                failures += 1
        # Names two files of the batch both leave in view: what would clash, or join overloads.
        seen = {}
        for path in sources:
            for p in file_problems[path]:
                if p.name:
                    seen.setdefault(p.name, []).append(p)
        for name, found in sorted(seen.items()):
            if len({p.path for p in found}) > 1:
                print(f"{unity}: `{name}` is left in view by more than one of its files: "
                      + ", ".join(f"{p.path}:{p.line}" for p in found))
                failures += 1
    if failures:
        print(f"{failures} problem(s) in {len(checked)} combined sources")
        return 1
    print(f"{len(checked)} sources of {len(batches)} combined files keep what is their own to themselves")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
