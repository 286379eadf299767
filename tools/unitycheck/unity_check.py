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
  - a macro it does not #undef again before its end;
  - a function of external linkage that no header it includes declares: a later file's call can
    take it by overload in place of that file's own function;
  - a class, struct, union or enum that no header it includes declares (the enumerators of an
    unscoped enum are names in view too);
  - a `#pragma pack` it does not undo (a push not popped, a pop of what it did not push, an
    alignment set and not reset): the structs of the files after it would shrink.
What a header declares is the file's public interface and may stand outside its namespace; so
may what a file defines for the program or a library that loads it rather than for other files:
main, the C library's allocation functions a file replaces, names reserved to the implementation
(a leading "__") and functions exported with visibility "default". Function-like macros that
declare or define functions are expanded far enough to find the functions' names.
A using-directive inside a function, or inside the file's own namespace, stays in the file.

  unity_check.py --build DIR      checks every source of the combined files of the build in DIR
                                  (from its compile_commands.json)
  unity_check.py FILE...          checks the files as if they were combined in this order
                                  (-I DIR names a folder their headers are found in)
"""

import argparse
import json
import multiprocessing
import os
import re
import shlex
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cppscan  # noqa: E402

_DEFINE = re.compile(r"#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)")
_UNDEF = re.compile(r"#\s*undef\s+([A-Za-z_][A-Za-z0-9_]*)")
_UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
_UNITY_ID = re.compile(r"^#define KW_LOCAL (\w+)", re.M)
_INCLUDE = re.compile(r'#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
_PACK = re.compile(r"#\s*pragma\s+pack\s*\(([^)]*)\)")
_FUNCTION_MACRO = re.compile(r"#\s*define\s+([A-Za-z_]\w*)\(([^)]*)\)(.*)", re.S)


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


# Words before a parenthesis that opens no parameter list.
_NOT_NAMES = {"__attribute__", "alignas", "alignof", "decltype", "noexcept", "sizeof", "typeof", "__typeof__",
              "static_assert", "requires", "throw", "__declspec"}
# Functions of external linkage that a file defines for the program or the tools it is built
# with, not for other files of the project: the program's entry and the C library's allocation
# functions, which a file that counts the program's memory replaces (the C library declares them).
_ENTRY_POINTS = {"main", "malloc", "calloc", "realloc", "free", "memalign", "aligned_alloc", "posix_memalign",
                 "valloc", "pvalloc"}


def _matching(tokens, i):
    """The index of the parenthesis that closes the one at i."""
    depth = 0
    for j in range(i, len(tokens)):
        if tokens[j].text == "(":
            depth += 1
        elif tokens[j].text == ")":
            depth -= 1
            if depth == 0:
                return j
    return len(tokens) - 1


def _macros(tokens):
    """The function-like macros a file defines: name -> (parameters, the tokens it stands for)."""
    found = {}
    for t in tokens:
        m = _FUNCTION_MACRO.match(t.text) if t.kind == "pp" else None
        if not m:
            continue
        try:
            body = cppscan.tokenize(m.group(3).replace("\\\n", " ").strip())
        except cppscan.ScanError:
            continue
        found[m.group(1)] = ([p.strip() for p in m.group(2).split(",") if p.strip()], body)
    return found


def _expand(tokens, macros):
    """The tokens with the function-like macro they start with, if any, replaced by what it stands
    for (again while the result starts with one). The tokens a macro gives take its line."""
    for _ in range(8):
        if len(tokens) < 3 or tokens[1].text != "(" or tokens[0].text not in macros:
            break
        params, body = macros[tokens[0].text]
        close = _matching(tokens, 1)
        args, depth, arg = [], 0, []
        for t in tokens[2:close]:
            if t.text in ("(", "[", "{"):
                depth += 1
            elif t.text in (")", "]", "}"):
                depth -= 1
            if t.text == "," and depth == 0:
                args.append(arg)
                arg = []
            else:
                arg.append(t)
        args.append(arg)
        if len(args) != len(params) and not (params and params[-1] == "..."):
            break
        line = tokens[0].line
        out = []
        for b in body:
            if b.kind == "id" and b.text in params:
                out.extend(args[params.index(b.text)])
            else:
                out.append(cppscan.Token(b.kind, b.text, line, b.col, b.offset))
        tokens = out + tokens[close + 1:]
    return tokens


def _statements(tokens, macros):
    """A declaration's tokens with the macros at its start expanded, cut into the statements they
    make: a macro can stand for a whole function, and several can stand one after another."""
    rest = list(tokens)
    while rest:
        rest = _expand(rest, macros)
        depth, cut = 0, None
        for k, t in enumerate(rest):
            if t.text == "{":
                depth += 1
            elif t.text == "}":
                depth -= 1
                if depth == 0:
                    cut = k
                    break
            elif t.text == ";" and depth == 0:
                cut = k
                break
        if cut is None or cut == len(rest) - 1:
            yield rest
            return
        yield rest[:cut + 1]
        rest = rest[cut + 1:]


def _function_name(tokens):
    """The name a function declaration or definition introduces, and whether it is qualified
    (`Class::Member`, `ns::Function`: a definition of what is declared elsewhere); None when the
    tokens declare no function."""
    tokens = cppscan._strip_template_prefix(tokens)
    angle = 0
    i = 0
    while i < len(tokens):
        t = tokens[i]
        if t.text == "operator":
            j = i + 1
            # operator() has its own parentheses before its parameters'.
            if j + 1 < len(tokens) and tokens[j].text == "(" and tokens[j + 1].text == ")":
                j += 2
            while j < len(tokens) and tokens[j].text != "(":
                j += 1
            name = "operator" + " ".join(x.text for x in tokens[i + 1:j])
            return name, i > 0 and tokens[i - 1].text == "::"
        if t.text == "<" and i > 0 and tokens[i - 1].kind == "id":
            angle += 1
        elif t.text == ">" and angle:
            angle -= 1
        elif t.text == ">>" and angle:
            angle = max(0, angle - 2)
        elif t.text in ("=", ";", "{", "[") and angle == 0:
            return None
        elif t.text == "(" and angle == 0:
            before = tokens[i - 1] if i else None
            if before is not None and before.text in _NOT_NAMES:
                i = _matching(tokens, i) + 1
                continue
            if before is None or before.kind != "id" or before.text in _KEYWORDS:
                return None
            k = i - 2
            if k >= 0 and tokens[k].text == "~":
                k -= 1
            return before.text, k >= 0 and tokens[k].text == "::"
        i += 1
    return None


def _class_name(decl):
    """For a declaration of a class, struct, union or enum (its definition, or a declaration of
    the name alone): (keyword, name, scoped), with name None for an unnamed one. None for anything
    else, and for what only defines a name declared elsewhere (a specialisation, `struct A::B`)."""
    rest = cppscan._strip_template_prefix(decl.tokens)
    texts = [t.text for t in rest]
    if not texts or texts[0] not in cppscan.KEYWORDS_OF_CLASSES:
        return None
    keyword, i, scoped = texts[0], 1, False
    if keyword == "enum" and texts[1:2] in (["class"], ["struct"]):
        scoped, i = True, 2
    while i < len(texts) and (texts[i] in ("alignas", "__attribute__") or texts[i:i + 2] == ["[", "["]):
        if texts[i] == "[":
            while i < len(texts) and texts[i:i + 2] != ["]", "]"]:
                i += 1
            i += 2
        else:
            i = _matching(rest, i + 1) + 1
    if i < len(texts) and rest[i].kind == "id" and texts[i] != "final":
        after = texts[i + 1] if i + 1 < len(texts) else None
        if after in ("<", "::"):
            return None
        # `struct tm Now();` or `struct Foo g;` declare a function or a variable, not the class.
        if decl.body == "class" or after == ";" or (keyword == "enum" and after == ":"):
            return keyword, texts[i], scoped
        return None
    if decl.body == "class":
        return keyword, None, scoped
    return None


def _namespace_of(scope):
    """The named namespaces a scope stands in, outermost first; None inside an anonymous namespace
    or the file's own."""
    names = []
    while scope is not None:
        if scope.kind in ("anonymous", "local"):
            return None
        if scope.kind == "namespace":
            names[:0] = scope.name.split("::")
        scope = scope.parent
    return tuple(names)


def _friends(tokens, decl):
    """The functions a class body declares as its friends."""
    names = []
    depth = 0
    for k in range(decl.open_index, decl.body_end_index):
        t = tokens[k]
        if t.text in ("{", "(", "["):
            depth += 1
        elif t.text in ("}", ")", "]"):
            depth -= 1
        elif depth == 1 and t.text == "friend":
            end = k + 1
            while end < decl.body_end_index and tokens[end].text not in (";", "{"):
                end += 1
            found = _function_name(tokens[k + 1:end + 1])
            if found and not found[1]:
                names.append(found[0])
    return names


def _is_macro_call(tokens):
    """Whether a statement at namespace scope starts with a function-like macro: nothing else
    there starts with a name followed by '('."""
    return len(tokens) > 2 and tokens[0].kind == "id" and tokens[1].text == "(" and \
        tokens[0].text not in _KEYWORDS and tokens[0].text not in _NOT_NAMES


def _declares(decl, tokens, macros):
    """What one declaration at namespace scope declares: ("function" or "type", name) pairs."""
    klass = _class_name(decl)
    if klass:
        out = [("type", klass[1])] if klass[1] else []
        if decl.body == "class":
            out += [("function", name) for name in _friends(tokens, decl)]
        return out
    texts = [t.text for t in cppscan._strip_template_prefix(decl.tokens)]
    if texts[:1] in (["typedef"], ["using"]):
        name = _declared_name(decl)
        return [("type", name)] if name else []
    out = []
    for statement in _statements(decl.tokens, macros):
        function = _function_name(statement)
        if function and not function[1]:
            out.append(("function", function[0]))
    return out


def _header(path):
    """What a header declares in view of other files (a set of (kind, namespace, name)), the
    declarations that start with a macro (declared once the macros are known), the function-like
    macros it defines and what it includes; read once."""
    if path not in _headers:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                tokens, root = cppscan.scan(f.read())
        except (OSError, cppscan.ScanError):
            _headers[path] = (set(), [], {}, [])
            return _headers[path]
        declared, by_macro = set(), []
        for decl in cppscan.walk(root):
            if not isinstance(decl, cppscan.Declaration) or decl.tokens[0].kind == "pp":
                continue
            ns = _namespace_of(decl.scope)
            if ns is None:
                continue
            if _is_macro_call(decl.tokens):
                by_macro.append((ns, decl))
                continue
            declared.update((kind, ns, name) for kind, name in _declares(decl, tokens, {}))
        _headers[path] = (declared, by_macro, _macros(tokens), _includes(tokens))
    return _headers[path]


def _includes(tokens):
    """The files a file includes: (quoted, name) each."""
    out = []
    for t in tokens:
        if t.kind == "pp":
            m = _INCLUDE.match(t.text)
            if m:
                out.append((m.group(1) is not None, m.group(1) or m.group(2)))
    return out


_headers = {}


def _public(path, tokens, include_dirs):
    """What the project's headers a file includes, and the headers they include, declare (its
    public interface and the names it may define outside its own namespace), and the function-like
    macros they and the file define. A header found in none of the folders (the standard
    library's, a package's) declares nothing the project defines."""
    found, seen, macros, by_macro = set(), set(), {}, []
    todo = [(os.path.dirname(os.path.abspath(path)), quoted, name) for quoted, name in _includes(tokens)]
    while todo:
        folder, quoted, name = todo.pop()
        for base in ([folder] if quoted else []) + list(include_dirs):
            header = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(header):
                break
        else:
            continue
        if header in seen:
            continue
        seen.add(header)
        declared, calls, defined, included = _header(header)
        found |= declared
        by_macro += calls
        macros.update(defined)
        todo.extend((os.path.dirname(header), q, n) for q, n in included)
    macros.update(_macros(tokens))
    for ns, decl in by_macro:
        found.update((kind, ns, name) for kind, name in _declares(decl, [], macros))
    return found, macros


def _exported(tokens):
    """Whether a declaration marks its function as exported from the program or library it is
    built into (visibility "default"): the interface of a library that others load."""
    texts = [t.text for t in tokens]
    return "visibility" in texts and '"default"' in texts


def _undeclared(path, tokens, decl, public, macros):
    """The problems of the functions and types a declaration leaves in view of the files after it
    while no header the file includes declares them."""
    ns = _namespace_of(decl.scope)
    klass = _class_name(decl)
    if klass:
        keyword, name, scoped = klass
        if decl.body != "class" or ("type", ns, name) in public:
            return []
        if keyword == "enum" and scoped:
            what = f"the enum `{name}`"
        elif keyword == "enum":
            what = f"the enum `{name}` and its enumerators" if name else "the enumerators of an unnamed enum"
        elif name:
            what = f"the {keyword} `{name}`"
        else:
            return []
        return [Problem(path, decl.line, name,
                        f"{what} outside `namespace KW_LOCAL`, declared in no header this file includes: "
                        "the files combined after this one would see it")]
    if decl.body == "class":
        return []
    problems = []
    for statement in _statements(decl.tokens, macros):
        function = _function_name(statement)
        if not function or function[1] or function[0] in _ENTRY_POINTS or function[0].startswith("__"):
            continue
        if ("function", ns, function[0]) in public or _exported(statement):
            continue
        problems.append(Problem(path, statement[0].line, function[0],
                                f"the function `{function[0]}` has external linkage outside `namespace KW_LOCAL` "
                                "and no header this file includes declares it: a file combined after this one "
                                "could take it by overload for a function of its own"))
    return problems


def _pack_problems(path, tokens):
    """A `#pragma pack` the file leaves in force for the files after it."""
    problems = []
    stack = []  # (the alignment before the push, the line that set it, the push's line)
    current, set_line = None, None
    for t in tokens:
        m = _PACK.match(t.text) if t.kind == "pp" else None
        if not m:
            continue
        args = [a.strip() for a in m.group(1).split(",") if a.strip()]
        if not args:
            current, set_line = None, None
        elif args[0] == "push":
            stack.append((current, set_line, t.line))
            if args[-1].isdigit():
                current, set_line = args[-1], t.line
        elif args[0] == "pop":
            if stack:
                current, set_line, _ = stack.pop()
            else:
                problems.append(Problem(path, t.line, None,
                                        "`#pragma pack(pop)` pops an alignment this file did not push: in the "
                                        "combined build it ends the packing of a file before this one"))
        elif args[0].isdigit():
            current, set_line = args[0], t.line
    for _, _, line in stack:
        problems.append(Problem(path, line, None,
                                "`#pragma pack(push…)` is never popped: the structs of the files combined after "
                                "this one would be packed too"))
    if not stack and current is not None:
        problems.append(Problem(path, set_line, None,
                                f"`#pragma pack({current})` is still in force where the file ends: the structs "
                                "of the files combined after this one would be packed too"))
    return problems


def check_text(path, text, include_dirs=()):
    """The problems of one source file."""
    problems = []
    try:
        tokens, root = cppscan.scan(text)
    except cppscan.ScanError as e:
        return [Problem(path, 0, None, f"cannot be read: {e}")]

    public, macros = None, None  # what the file's headers declare and define, read when first needed
    undeclared = set()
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
        else:
            if public is None:
                public, macros = _public(path, tokens, include_dirs)
            for problem in _undeclared(path, tokens, decl, public, macros):
                # A function declared before its definition is told once.
                if problem.name is None or problem.name not in undeclared:
                    undeclared.add(problem.name)
                    problems.append(problem)

    problems.extend(_pack_problems(path, tokens))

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


def _check_path(job):
    path, include_dirs = job
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError as e:
        # A source the build generates is there once the build has made it.
        return [Problem(path, 0, None, f"cannot be read: {e.strerror}")]
    return check_text(path, text, include_dirs)


def _include_dirs(entry):
    """The folders a compile command searches for headers (-I and -iquote)."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    dirs = []
    for k, w in enumerate(words):
        for flag in ("-I", "-iquote"):
            if w == flag and k + 1 < len(words):
                dirs.append(words[k + 1])
            elif w.startswith(flag) and w != flag:
                dirs.append(w[len(flag):])
    return tuple(os.path.normpath(os.path.join(entry["directory"], d)) for d in dict.fromkeys(dirs))


def unity_batches(build_dir):
    """The combined files of a build: the sources each includes, in order, how many times it
    defines KW_LOCAL, and the folders its headers are found in."""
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
        batches[source] = (_UNITY_INCLUDE.findall(unity), len(_UNITY_ID.findall(unity)), _include_dirs(entry))
    return batches


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", help="a configured build folder")
    parser.add_argument("-I", dest="include_dirs", action="append", default=[], metavar="DIR",
                        help="a folder the files' headers are found in")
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
        batches = {"(the files named)": (args.files, len(args.files), tuple(args.include_dirs))}

    failures = 0
    checked = set()
    # Each source with the header folders of the first combined file that holds it.
    jobs = {}
    for sources, _, include_dirs in batches.values():
        for path in sources:
            jobs.setdefault(path, include_dirs)
    every_source = sorted(jobs)
    work = [(p, jobs[p]) for p in every_source]
    if len(work) > 16:
        with multiprocessing.Pool() as pool:
            file_problems = dict(zip(every_source, pool.map(_check_path, work, chunksize=16)))
    else:
        file_problems = dict(zip(every_source, map(_check_path, work)))
    for unity, (sources, ids, _) in sorted(batches.items()):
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
