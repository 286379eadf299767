"""A small reader of C++ source files: tokens, and the declarations made at namespace scope.

It knows enough of the language to follow this project's sources: comments, string and
character literals (raw strings too), numbers with digit separators, preprocessor lines, and
which braces open a namespace, a class or a block. It does not expand macros.
"""

import re

KEYWORDS_OF_CLASSES = {"class", "struct", "union", "enum"}

_IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
_NUMBER = re.compile(r"\.?[0-9](?:'?[0-9A-Za-z_.]|[eEpP][+-])*")
_RAW_PREFIX = re.compile(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(')
_STRING_PREFIX = re.compile(r'(?:u8|u|U|L)?"')
_CHAR_PREFIX = re.compile(r"(?:u8|u|U|L)?'")
_PUNCT = ["<<=", ">>=", "...", "->*", "::", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=",
          "&&", "||", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", ".*", "##"]
# The longest punctuator at a place (the list is longest first), else the one character.
_PUNCT_OR_CHARACTER = re.compile("|".join(re.escape(p) for p in _PUNCT) + "|.", re.S)
_SPACE = re.compile(r"[ \t\r\f\v]+")
# What a string or character literal holds up to its closing quote (a backslash escapes anything).
_LITERAL_BODY = {'"': re.compile(r'(?:[^"\\\n]|\\.)*', re.S), "'": re.compile(r"(?:[^'\\\n]|\\.)*", re.S)}
# The first characters of what the tokenizer reads past punctuation.
_PREFIX_START = set("uULR\"'")
_IDENT_START = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_")
_NUMBER_START = set("0123456789.")


class Token:
    __slots__ = ("kind", "text", "line", "col", "offset")

    def __init__(self, kind, text, line, col, offset):
        self.kind = kind  # "id", "num", "str", "chr", "punct" or "pp"
        self.text = text
        self.line = line
        self.col = col
        self.offset = offset

    def __repr__(self):
        return f"{self.kind}:{self.text}@{self.line}:{self.col}"


class ScanError(Exception):
    pass


def tokenize(text):
    """The file's tokens; a preprocessor directive is one token holding its whole logical line."""
    tokens = []
    i, n = 0, len(text)
    line, line_start = 1, 0
    at_line_start = True

    def advance_lines(upto):
        nonlocal line, line_start
        k = text.count("\n", i, upto)
        if k:
            line += k
            line_start = text.rfind("\n", i, upto) + 1

    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            line_start = i + 1
            at_line_start = True
            i += 1
            continue
        if c in " \t\r\f\v":
            i = _SPACE.match(text, i).end()
            continue
        if c == "\\" and text.startswith("\n", i + 1):
            i += 2
            line += 1
            line_start = i
            continue
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            # A comment ended by a backslash goes on to the next line.
            while j < n and text[j - 1] == "\\":
                k = text.find("\n", j + 1)
                k = n if k < 0 else k
                advance_lines(j + 1)
                i = j + 1
                j = k
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            if j < 0:
                raise ScanError(f"line {line}: a comment is never closed")
            advance_lines(j + 2)
            i = j + 2
            continue
        col = i - line_start + 1
        if c == "#" and at_line_start:
            j = i
            while True:
                k = text.find("\n", j)
                k = n if k < 0 else k
                # Comments inside the directive may hide a line break.
                body = text[j:k]
                if body.rstrip().endswith("\\"):
                    j = k + 1
                    continue
                start_comment = body.find("/*")
                if start_comment >= 0 and body.find("*/", start_comment) < 0:
                    close = text.find("*/", j + start_comment)
                    if close < 0:
                        raise ScanError(f"line {line}: a comment is never closed")
                    j = close + 2
                    continue
                break
            directive = text[i:k]
            tokens.append(Token("pp", directive, line, col, i))
            advance_lines(k)
            i = k
            continue
        at_line_start = False
        m = _RAW_PREFIX.match(text, i) if c in _PREFIX_START else None
        if m:
            end = text.find(")" + m.group(1) + '"', m.end())
            if end < 0:
                raise ScanError(f"line {line}: a raw string is never closed")
            end += len(m.group(1)) + 2
            tokens.append(Token("str", text[i:end], line, col, i))
            advance_lines(end)
            i = end
            continue
        m = (_STRING_PREFIX.match(text, i) or _CHAR_PREFIX.match(text, i)) if c in _PREFIX_START else None
        if m:
            quote = text[m.end() - 1]
            j = _LITERAL_BODY[quote].match(text, m.end()).end()
            if j < n and text[j] == "\n":
                what = "string" if quote == '"' else "character"
                raise ScanError(f"line {line}: a {what} literal runs past the end of its line")
            j += 1
            # A user-defined literal's suffix belongs to it.
            s = _IDENT.match(text, j)
            if s:
                j = s.end()
            tokens.append(Token("str" if quote == '"' else "chr", text[i:j], line, col, i))
            i = j
            continue
        m = _IDENT.match(text, i) if c in _IDENT_START else None
        if m:
            tokens.append(Token("id", m.group(0), line, col, i))
            i = m.end()
            continue
        m = _NUMBER.match(text, i) if c in _NUMBER_START else None
        if m:
            tokens.append(Token("num", m.group(0), line, col, i))
            i = m.end()
            continue
        p = _PUNCT_OR_CHARACTER.match(text, i).group(0)
        tokens.append(Token("punct", p, line, col, i))
        i += len(p)
    return tokens


class Scope:
    """A namespace-level scope: "file", "namespace", "anonymous", "local" (the file's own
    namespace, KW_LOCAL) or "extern" (an extern "C" block)."""

    def __init__(self, kind, name, parent, open_index, open_line):
        self.kind = kind
        self.name = name
        self.parent = parent
        self.open_index = open_index
        self.open_line = open_line
        self.close_index = None
        self.close_line = None
        self.children = []  # Scope or Declaration, in order

    def inside(self, kind):
        s = self
        while s is not None:
            if s.kind == kind:
                return True
            s = s.parent
        return False


class Declaration:
    """What one statement at namespace scope declares: its tokens up to the ';' or the opening
    '{' of its body, and where its body (a class's or a function's) ends."""

    def __init__(self, tokens, scope, body):
        self.tokens = tokens
        self.scope = scope
        self.body = body  # None, "class" or "block"
        self.end_line = tokens[-1].line if tokens else 0

    @property
    def line(self):
        return self.tokens[0].line

    def texts(self):
        return [t.text for t in self.tokens]


def _strip_template_prefix(tokens):
    """The tokens after any leading template<...> and [[attributes]]."""
    i = 0
    while i < len(tokens):
        t = tokens[i].text
        if t == "template" and i + 1 < len(tokens) and tokens[i + 1].text == "<":
            depth = 0
            j = i + 1
            while j < len(tokens):
                if tokens[j].text == "<":
                    depth += 1
                elif tokens[j].text == ">":
                    depth -= 1
                elif tokens[j].text == ">>":
                    depth -= 2
                if depth <= 0:
                    break
                j += 1
            i = j + 1
            continue
        if t == "[" and i + 1 < len(tokens) and tokens[i + 1].text == "[":
            depth = 0
            j = i
            while j < len(tokens):
                if tokens[j].text == "[":
                    depth += 1
                elif tokens[j].text == "]":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            i = j + 1
            continue
        break
    return tokens[i:]


def _opens(statement):
    """What a '{' after these statement tokens opens: ("namespace", name), ("anonymous", None),
    ("local", None), ("extern", None), ("class", None) or ("block", None)."""
    texts = [t.text for t in statement]
    if texts and texts[0] == "inline":
        texts = texts[1:]
    if texts[:1] == ["namespace"]:
        if len(texts) == 1:
            return "anonymous", None
        name = "".join(texts[1:])
        return ("local", None) if name == "KW_LOCAL" else ("namespace", name)
    if len(statement) == 2 and texts[0] == "extern" and statement[1].kind == "str":
        return "extern", None
    rest = _strip_template_prefix(statement)
    rest_texts = [t.text for t in rest]
    while rest_texts and rest_texts[0] in ("typedef", "alignas"):
        rest_texts = rest_texts[1:]
    # `struct tm Record(...) {` is a function returning a class, not a class.
    if rest_texts and rest_texts[0] in KEYWORDS_OF_CLASSES and "=" not in rest_texts and "(" not in rest_texts:
        return "class", None
    return "block", None


def scan(text):
    """The file's tokens and its tree of namespace-level scopes and declarations."""
    tokens = tokenize(text)
    root = Scope("file", None, None, -1, 0)
    scope = root
    statement = []
    i = 0
    n = len(tokens)
    while i < n:
        t = tokens[i]
        if t.kind == "pp":
            scope.children.append(Declaration([t], scope, None))
            i += 1
            continue
        if t.text == ";":
            if statement:
                scope.children.append(Declaration(statement + [t], scope, None))
            statement = []
            i += 1
            continue
        if t.text == "{":
            kind, name = _opens(statement)
            if kind in ("namespace", "anonymous", "local", "extern"):
                inner = Scope(kind, name, scope, i, t.line)
                inner.head = statement
                scope.children.append(inner)
                scope = inner
                statement = []
                i += 1
                continue
            # A class or block: skip to its matching brace, then the statement may go on
            # (a class's declarators, a variable's initializer) up to its ';'.
            depth = 0
            j = i
            while j < n:
                if tokens[j].text == "{":
                    depth += 1
                elif tokens[j].text == "}":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            if j >= n:
                raise ScanError(f"line {t.line}: a brace is never closed")
            decl = Declaration(statement + [t], scope, kind)
            decl.body_end_line = tokens[j].line
            decl.body_end_index = j
            decl.open_index = i
            i = j + 1
            # A function body ends the statement; a class or an initializer goes on to ';'.
            is_function = kind == "block" and not _initialises(statement)
            if is_function:
                scope.children.append(decl)
                statement = []
            else:
                tail = []
                while i < n and tokens[i].text != ";" and tokens[i].text != "}":
                    if tokens[i].text == "{":
                        break
                    tail.append(tokens[i])
                    i += 1
                if i < n and tokens[i].text == ";":
                    decl.tail = tail + [tokens[i]]
                    i += 1
                else:
                    decl.tail = tail
                scope.children.append(decl)
                statement = []
            continue
        if t.text == "}":
            if scope.parent is None:
                raise ScanError(f"line {t.line}: a closing brace closes nothing")
            if statement:
                scope.children.append(Declaration(statement, scope, None))
                statement = []
            scope.close_index = i
            scope.close_line = t.line
            scope = scope.parent
            i += 1
            continue
        statement.append(t)
        i += 1
    if scope is not root:
        raise ScanError(f"line {scope.open_line}: a namespace is never closed")
    if statement:
        root.children.append(Declaration(statement, root, None))
    return tokens, root


def _initialises(statement):
    """Whether a '{' after these tokens starts an initializer rather than a function body."""
    depth = 0
    for t in statement:
        if t.text in ("(", "["):
            depth += 1
        elif t.text in (")", "]"):
            depth -= 1
        elif depth == 0 and t.text == "=":
            return True
    if not statement:
        return False
    last = statement[-1]
    # `Type name{...}` and `Type name[]{...}` initialise; `f(...) const {` and the like do not.
    if last.kind == "id" and last.text not in ("const", "override", "final", "noexcept", "mutable",
                                                "try", "volatile"):
        has_paren = any(t.text == "(" for t in statement)
        return not has_paren
    if last.text == "]":
        return True
    return False


def walk(scope):
    """Every scope and declaration below scope, depth first, in order."""
    for child in scope.children:
        yield child
        if isinstance(child, Scope):
            yield from walk(child)
