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
import multiprocessing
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
    tokens = cppscan._strip_template_prefix(decl.tokens)
    rest = [t.text for t in tokens]
    if rest[:2] == ["using", "namespace"]:
        return None
    if rest[:1] == ["using"] and len(rest) > 2 and rest[2] == "=":
        return rest[1]
    if rest[:1] in (["class"], ["struct"], ["union"], ["enum"]):
        names = [k for k in range(1, min(len(rest), 4)) if re.match(r"[A-Za-z_]\w*$", rest[k])
                 and rest[k] not in ("class", "struct")]
        # A class's own definition or declaration, not a function or variable of that type.
        if names and (decl.body == "class" or rest[names[0] + 1:names[0] + 2] in ([";"], [":"], ["final"])):
            return rest[names[0]]
    # A function's name stands before its first parenthesis; a variable's before '=', '{', '['
    # or ';'.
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
    ids = [t.text for t in tokens if t.kind == "id"]
    return ids[-1] if ids else None


def _is_function(decl):
    if decl.body == "block":
        return getattr(decl, "tail", None) is None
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
            continue
        decl = item
        if decl.tokens[0].kind == "pp":
            continue
        if decl.scope.inside("local"):
            continue
        if decl.scope.kind == "anonymous":
            continue  # reported with its namespace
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

    problems.extend(_unqualified_uses(path, tokens, root))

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


_KEYWORDS = set("""alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class const consteval
constexpr constinit const_cast continue decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept nullptr operator private
protected public register reinterpret_cast return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using virtual void
volatile wchar_t while""".split())


def _own_names(tokens, root):
    """The names a file declares in its own namespace: functions, types, variables, aliases and
    the enumerators of plain enums."""
    names = set()
    for scope in cppscan.walk(root):
        if not (isinstance(scope, cppscan.Scope) and scope.kind == "local"):
            continue
        for decl in scope.children:
            if not isinstance(decl, cppscan.Declaration) or decl.tokens[0].kind == "pp":
                continue
            name = _declared_name(decl)
            if name:
                names.add(name)
            rest = [t.text for t in cppscan._strip_template_prefix(decl.tokens)]
            if rest[:1] == ["enum"] and rest[1:2] not in (["class"], ["struct"]) and decl.body == "class":
                depth = 0
                body = tokens[decl.open_index:decl.body_end_index + 1]
                for k, t in enumerate(body):
                    if t.text in ("(", "{", "["):
                        depth += 1
                    elif t.text in (")", "}", "]"):
                        depth -= 1
                    elif depth == 1 and t.kind == "id" and body[k - 1].text in ("{", ","):
                        names.add(t.text)
    return names - _KEYWORDS


def _declared_within(tokens, start, body, end, name):
    """Whether the tokens may declare `name` themselves: a parameter in the head (before `body`),
    or a local that a statement of the body starts with."""
    for k in range(start + 1, end - 1):
        t = tokens[k]
        if t.kind != "id" or t.text != name or tokens[k + 1].text not in ("=", ";", "(", "{", ",", ")", "[", ":"):
            continue
        before = tokens[k - 1]
        if before.text in ("return", "case", "else", "new", "delete", "throw", "sizeof", "co_return"):
            continue
        in_head = body is None or k < body
        if before.kind == "id" or before.text == ">":
            if in_head or before.kind == "id" or before.text == ">":
                return True
        if before.text in ("*", "&", "&&"):
            # `Type* name`: in a body only where a statement starts with the type.
            j = k - 2
            while j > start and tokens[j].text in ("*", "&", "&&", "const"):
                j -= 1
            if in_head or (tokens[j].kind == "id" and tokens[j - 1].text in (";", "{", "}", "(")):
                return True
    return False


def _unqualified_uses(path, tokens, root):
    """Code outside the file's own namespace that names one of its names without saying whose:
    compiled with other files, a namesake that a header of theirs declares could be taken."""
    own = _own_names(tokens, root)
    if not own:
        return []
    index_of = {id(t): k for k, t in enumerate(tokens)}
    problems = []
    for decl in cppscan.walk(root):
        if not isinstance(decl, cppscan.Declaration) or decl.tokens[0].kind == "pp":
            continue
        if decl.scope.inside("local") or decl.scope.kind == "anonymous":
            continue
        start = index_of[id(decl.tokens[0])]
        end = getattr(decl, "body_end_index", None)
        tail = getattr(decl, "tail", None)
        if tail:
            end = index_of[id(tail[-1])]
        if end is None:
            end = index_of[id(decl.tokens[-1])]
        span = tokens[start:end + 1]
        texts = [t.text for t in span]
        if any(texts[k:k + 2] == ["using", "namespace"] and "KW_LOCAL" in texts[k + 2:texts.index(";", k)]
               for k in range(len(texts) - 2) if ";" in texts[k:]):
            continue
        reported = set()
        for k in range(start, end + 1):
            t = tokens[k]
            if t.kind != "id" or t.text not in own or t.text in reported:
                continue
            if tokens[k - 1].text in (".", "->", "::"):
                continue
            body = getattr(decl, "open_index", None) if decl.body == "block" and not tail else None
            if _declared_within(tokens, start, body, end + 1, t.text):
                continue
            reported.add(t.text)
            problems.append(Problem(path, t.line, None,
                                    f"`{t.text}` is the file's own, but code outside `namespace KW_LOCAL` names it "
                                    f"without `KW_LOCAL::` or a `using namespace KW_LOCAL;`: combined with other "
                                    "files, a namesake their headers declare could be taken"))
    return problems


def _what(name):
    return f"`{name}`" if name else "a declaration"


def _check_path(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return check_text(path, f.read())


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
    every_source = sorted({path for sources, _ in batches.values() for path in sources})
    with multiprocessing.Pool() as pool:
        file_problems = dict(zip(every_source, pool.map(_check_path, every_source, chunksize=16)))
    for unity, (sources, ids) in sorted(batches.items()):
        if args.build and ids != len(sources):
            print(f"{unity}: {len(sources)} sources but {ids} definitions of KW_LOCAL: the targets' "
                  "UNITY_BUILD_UNIQUE_ID must be KW_LOCAL")
            failures += 1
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
