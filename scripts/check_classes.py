#!/usr/bin/env python3
"""The class checks of the test command, read from the sources.

One definition per name: a class, struct or union defined at namespace scope (outside an
unnamed namespace) in two files of the libraries is two classes of one name in every
program that links both. The linker then keeps one copy of each inline member function,
vtable and type information for both (the other class's object is built with the wrong
constructor), and no compiler or linker says so outside a link-time-optimised build.
Give one of them another name, or put it in an unnamed namespace.

Destructors that run BeforeDestruction: a framework class whose BeforeDestruction does
work (it, or a class it descends from, overrides TObject's) and that declares a
destructor or a BeforeDestruction of its own begins that destructor with
BeforeDestructionOnce(), so that an automatic or member object, which no Free frees, is
torn down as Free would: BeforeDestruction first, while the object is whole, then the
destructors. A template layer between such classes and their base counts as one of them.

Brackets counted with TUpdateCounter: a pair of routines that open and close a bracket
(Begin.../End..., Disable.../Enable..., Lock.../Unlock..., ...Begins/...Ended) and keep
its depth in a member by hand (++level_ in one, --level_ in the other) goes below zero on
an end without its begin and never holds again; TUpdateCounter (platform/core/assigned.h)
ignores such an end.

Walks over what is told: a loop over a list whose body calls out to each entry (Perform,
SendMessage, SetBounds, ChangeScale, Broadcast, Notification, a Do* or On* routine, called
on the entry or on what is drawn from it) lets what the entry does free or take out a later
entry, or the list's owner, under the loop's feet: the loop then reads what was freed or
skips an entry. Such a list is walked with WalkNotified or a TListWalk (platform/core/
walks.h), never a loop over the list or a copy of it; a loop over a TListWalk's entries is
the idiom. The loop is found in each of its forms: for over a range or an index, while and
do ... while stepping an index or an iterator, std::for_each with a lambda, the entry taken
by "=" or by braces (TControl* c{list_[i]}). A loop that is safe all the same (the entries
are made in the loop and have no handlers yet, the loop ends at its one call out) says why
in a comment right above it that begins "plain loop:" and gives its reason after the
colon: a mark without one is a fault of its own. Checked in the libraries (not the tests
and tools, whose loops run over what they made themselves).

Usage: check_classes.py [ROOT]. Prints one line per fault and exits 1 when there is any.
"""
import os
import re
import sys

# The libraries' folders; the programs (tests, tools, benchmarks) each define their own
# helpers, which meet no other program's.
LIBRARY_TOPS = ("platform", "grid", "framed", "auxlibs", "cx", "app", "resources", "tools", "tests/support")
SKIP_DIRS = {".git", "run"}
GUARD = "BeforeDestructionOnce"

TOKEN = re.compile(r"""
  \s*(?:
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<literal>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"
      | (?:u8|u|U|L)?"(?:\\.|[^"\\\n])*" | (?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
  | (?P<word>[A-Za-z_][A-Za-z0-9_]*|\.?[0-9](?:[A-Za-z0-9_.']|[eEpP][+-])*|::|->|\S)
  )""", re.VERBOSE | re.DOTALL)
DIRECTIVE = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.MULTILINE)


def tokens(text):
    """(text, line) of every token outside comments, literals and preprocessor lines."""
    text = DIRECTIVE.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    words = []
    for m in TOKEN.finditer(text):
        if m.lastgroup == "word":
            words.append((m.group("word"), m.start("word")))
        elif m.lastgroup == "literal":
            words.append(('""', m.start("literal")))
    # Lines only for the tokens that are reported: a count of the newlines before each.
    lines = []
    line, last = 1, 0
    for value, offset in words:
        line += text.count("\n", last, offset)
        last = offset
        lines.append((value, line))
    return lines


class ClassInfo:
    def __init__(self, name, path, line, namespace):
        self.name = name
        self.path = path
        self.line = line
        self.namespace = namespace   # None inside an unnamed namespace or a function
        self.bases = []
        self.template_args = []      # names given to a base template layer
        self.overrides = False       # declares its own BeforeDestruction
        self.destructor = None       # (path, line, state): "guarded", "unguarded", "declared"
        self.framework = False       # has BRI_CLASS


def skip_balanced(toks, i, open_, close):
    """Index after the bracket that closes the one at i."""
    depth = 0
    while i < len(toks):
        t = toks[i][0]
        if t == open_:
            depth += 1
        elif t == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def body_state(toks, i):
    """The state of a destructor whose tokens after its parameter list start at i."""
    while i < len(toks) and toks[i][0] in ("override", "final", "noexcept", "const"):
        if toks[i][0] == "noexcept" and i + 1 < len(toks) and toks[i + 1][0] == "(":
            i = skip_balanced(toks, i + 1, "(", ")")
        else:
            i += 1
    if i >= len(toks):
        return "declared"
    t = toks[i][0]
    if t == ";":
        return "declared"
    if t == "=":
        return "unguarded"
    if t == "{":
        first = [x[0] for x in toks[i + 1:i + 7]]
        # A template layer reaches it through this.
        guarded = first[:4] == [GUARD, "(", ")", ";"] or first == ["this", "->", GUARD, "(", ")", ";"]
        return "guarded" if guarded else "unguarded"
    return "declared"


def scan(path, toks, classes, destructors):
    """Records the classes of a file (its tokens) and the destructors defined outside their class."""
    # Scope stack entries: ("ns", name) / ("anon",) / ("class", ClassInfo) / ("other",)
    stack = []
    pending = None  # what the next "{" opens
    i = 0
    n = len(toks)

    def namespace():
        names = []
        for s in stack:
            if s[0] == "ns":
                if s[1]:
                    names.append(s[1])
            else:
                return None
        return "::".join(names)

    while i < n:
        t, line = toks[i]
        top = stack[-1] if stack else ("ns", "")
        if t == "namespace":
            j = i + 1
            name = []
            while j < n and toks[j][0] not in ("{", ";", "="):
                if toks[j][0] != "inline":
                    name.append(toks[j][0])
                j += 1
            if j < n and toks[j][0] == "{":
                pending = ("ns", "".join(name)) if name else ("anon",)
                i = j
                continue
            i = j
            continue
        if t == "extern" and i + 2 < n and toks[i + 1][0] == '""' and toks[i + 2][0] == "{":
            pending = ("ns", "")
            i += 2
            continue
        if t in ("class", "struct", "union") and (i == 0 or toks[i - 1][0] not in ("enum", "friend")):
            j = i + 1
            # Attributes and alignment before the name.
            while j < n and toks[j][0] in ("[", "alignas"):
                if toks[j][0] == "[":
                    j = skip_balanced(toks, j, "[", "]")
                else:
                    j = skip_balanced(toks, j + 1, "(", ")")
            if j < n and re.match(r"[A-Za-z_]", toks[j][0]):
                name = toks[j][0]
                j += 1
                specialization = j < n and toks[j][0] == "<"
                if specialization:
                    j = skip_balanced(toks, j, "<", ">")
                if j < n and toks[j][0] == "final":
                    j += 1
                if j < n and toks[j][0] in (":", "{"):
                    info = ClassInfo(name, path, line, namespace() if not specialization else None)
                    if toks[j][0] == ":":
                        k = j + 1
                        depth = 0
                        last = None
                        while k < n and not (toks[k][0] == "{" and depth == 0):
                            w = toks[k][0]
                            if w == "<":
                                depth += 1
                                if depth == 1 and last:
                                    info.bases.append(last)
                                    last = None
                            elif w == ">":
                                depth -= 1
                            elif w == "," and depth == 0:
                                if last:
                                    info.bases.append(last)
                                last = None
                            elif re.match(r"[A-Za-z_]", w) and w not in ("public", "protected", "private", "virtual"):
                                if depth == 0:
                                    last = w
                                else:
                                    info.template_args.append(w)
                            k += 1
                        if last:
                            info.bases.append(last)
                        j = k
                    # A class inside a function has no linkage and tears down with it.
                    if top[0] != "other":
                        classes.append(info)
                    pending = ("class", info)
                    i = j
                    continue
            i = j
            continue
        if t == "{":
            stack.append(pending or ("other",))
            pending = None
            i += 1
            continue
        if t == "}":
            if stack:
                stack.pop()
            i += 1
            continue
        if t == ";":
            pending = None
        if top[0] == "class":
            info = top[1]
            if t == "BRI_CLASS":
                info.framework = True
                k = i + 2
                depth = 0
                names = []
                while k < n and not (toks[k][0] == ")" and depth == 0):
                    w = toks[k][0]
                    if w in ("(", "<"):
                        depth += 1
                    elif w in (")", ">"):
                        depth -= 1
                    elif re.match(r"[A-Za-z_]", w):
                        names.append(w)
                    k += 1
                if len(names) > 1 and names[1] not in info.bases:
                    info.bases.append(names[1])
                i = k
                continue
            if t == "BeforeDestruction" and i + 2 < n and toks[i + 1][0] == "(" and toks[i + 2][0] == ")":
                info.overrides = True
            if t == "~" and i + 2 < n and toks[i + 1][0] == info.name and toks[i + 2][0] == "(":
                k = skip_balanced(toks, i + 2, "(", ")")
                info.destructor = (path, line, body_state(toks, k))
                i = k
                continue
        elif top[0] in ("ns", "anon") and t == "::" and i + 2 < n and toks[i + 1][0] == "~" and toks[i + 3:i + 4] \
                and toks[i + 3][0] == "(":
            name = toks[i + 2][0]
            k = skip_balanced(toks, i + 3, "(", ")")
            destructors.append((name, path, toks[i + 2][1], body_state(toks, k)))
            i = k
            continue
        elif top[0] in ("ns", "anon") and t == "::" and i + 3 < n and toks[i + 1][0] == "BeforeDestruction" \
                and toks[i + 2][0] == "(" and toks[i + 3][0] == ")":
            k = i - 1
            if k >= 0:
                destructors.append((toks[k][0], path, line, "overrides"))
        i += 1


def library_files(root):
    for top in LIBRARY_TOPS:
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("."))
            for fn in sorted(filenames):
                if fn.endswith((".h", ".cpp")):
                    yield os.path.join(dirpath, fn)


# The routine that opens a bracket, and the names of the one that closes it.
BRACKET_OPENERS = (
    (re.compile(r"^(Begin|Disable|Lock|Enter|Suspend)(\w*)$"),
     lambda m: [{"Begin": "End", "Disable": "Enable", "Lock": "Unlock", "Enter": "Leave",
                 "Suspend": "Resume"}[m.group(1)] + m.group(2)]),
    (re.compile(r"^(\w+?)Begins?$"), lambda m: [m.group(1) + "End", m.group(1) + "Ends", m.group(1) + "Ended"]),
)
# The counter itself.
BRACKET_COUNTER = os.path.join("platform", "core", "assigned.h")


def counted_members(toks):
    """{routine name: (line, members it adds one to, members it takes one from)} of a file."""
    routines = {}
    i, n = 0, len(toks)
    while i < n:
        if toks[i][0] != "(" or i == 0 or not re.match(r"^~?[A-Za-z_]\w*$", toks[i - 1][0]):
            i += 1
            continue
        name, line = toks[i - 1]
        j = skip_balanced(toks, i, "(", ")")
        while j < n and toks[j][0] in ("const", "override", "final", "noexcept"):
            j += 1
        if j >= n or toks[j][0] != "{":
            i += 1
            continue
        end = skip_balanced(toks, j, "{", "}")
        # The tokens are single characters: ++, --, += and -= come in two.
        body = []
        for t, _ in toks[j:end]:
            if body and t in "+-=" and t and body[-1] in ("+", "-") and (t == "=" or t == body[-1]):
                body[-1] += t
            else:
                body.append(t)
        up, down = set(), set()
        for k, t in enumerate(body):
            member = lambda w: w.endswith("_") and re.match(r"^[A-Za-z_]\w*$", w)
            if t in ("++", "--") and k + 1 < len(body) and member(body[k + 1]):
                (up if t == "++" else down).add(body[k + 1])
            elif t in ("++", "--") and k > 0 and member(body[k - 1]):
                (up if t == "++" else down).add(body[k - 1])
            elif t in ("+=", "-=") and k > 0 and k + 1 < len(body) and body[k + 1] == "1" and member(body[k - 1]):
                (up if t == "+=" else down).add(body[k - 1])
        _, ups, downs = routines.setdefault(name, (line, set(), set()))
        ups |= up
        downs |= down
        i = end
    return routines


def hand_counted_brackets(path, toks):
    if path == BRACKET_COUNTER:
        return []
    routines = counted_members(toks)
    found = []
    for name, (line, ups, _) in sorted(routines.items()):
        for pattern, closers in BRACKET_OPENERS:
            m = pattern.match(name)
            if not m:
                continue
            for closer in closers(m):
                counted = ups & routines.get(closer, (0, set(), set()))[2]
                if counted:
                    found.append(f"{path}:{line}: {name}/{closer} count {', '.join(sorted(counted))} by hand; "
                                 "count the bracket with TUpdateCounter")
            break
    return found


# The walks and the routines a walk's entry is told through.
WALK_TOPS = ("platform", "grid", "framed", "auxlibs", "cx", "app")
WALK_MARK = "plain loop:"
CALL_OUT = re.compile(r"^(?:Perform|SendMessage[AW]?|SetBounds|ChangeScale|Broadcast|Notification|(?:Do|On)[A-Z]\w*)$")
# Called with the entry as the first argument, not on it.
CALL_OUT_TO = re.compile(r"^SendMessage[AW]?$")
IDENTIFIER = re.compile(r"^[A-Za-z_]\w*$")


def statement_end(toks, i):
    """Index after the statement that starts at i."""
    n = len(toks)
    if i >= n:
        return i
    t = toks[i][0]
    if t == "{":
        return skip_balanced(toks, i, "{", "}")
    if t in ("for", "while", "switch"):
        return statement_end(toks, skip_balanced(toks, i + 1, "(", ")"))
    if t == "if":
        j = i + 2 if i + 1 < n and toks[i + 1][0] == "constexpr" else i + 1
        j = statement_end(toks, skip_balanced(toks, j, "(", ")"))
        if j < n and toks[j][0] == "else":
            j = statement_end(toks, j + 1)
        return j
    depth = 0
    while i < n:
        t = toks[i][0]
        if t in ("(", "[", "{"):
            depth += 1
        elif t in (")", "]", "}"):
            depth -= 1
        elif t == ";" and depth == 0:
            return i + 1
        i += 1
    return i


def receiver(body, k):
    """The tokens of what the call named at body[k] is made on (none for a call on this)."""
    j = k - 1
    if j < 0 or body[j][0] not in ("->", "."):
        return []
    out = []
    while j >= 0:
        t = body[j][0]
        if t in ("->", ".", "::"):
            out.append(t)
            j -= 1
            continue
        if t in (")", "]"):
            opener, depth = {")": "(", "]": "["}[t], 0
            while j >= 0:
                w = body[j][0]
                out.append(w)
                if w == t:
                    depth += 1
                elif w == opener:
                    depth -= 1
                    if depth == 0:
                        break
                j -= 1
            j -= 1
            continue
        if IDENTIFIER.match(t) or t in ("*", ">"):
            out.append(t)
            j -= 1
            if j >= 0 and body[j][0] in ("->", ".", "::", "<", "*", ">", ","):
                continue
        break
    return out


def expression_at(body, j):
    """The tokens of the expression that starts at body[j], up to a comma or semicolon of
    its own or the bracket that closes around it."""
    out, depth = [], 0
    while j < len(body):
        w = body[j][0]
        if w in ("(", "[", "{"):
            depth += 1
        elif w in (")", "]", "}"):
            depth -= 1
        if depth < 0 or (w in (";", ",") and depth == 0):
            break
        out.append(w)
        j += 1
    return out


def walk_types(files):
    """TListWalk, the names it is given (using X = TListWalk<...>) and the classes drawn from
    them (class X : public TListWalk<...>)."""
    names = {"TListWalk"}
    files = list(files)
    while True:
        more = set()
        for toks in files:
            for i in range(len(toks) - 3):
                if toks[i][0] == "using" and toks[i + 2][0] == "=" and toks[i + 3][0] in names:
                    more.add(toks[i + 1][0])
                elif toks[i][0] in ("class", "struct") and toks[i + 2][0] == ":":
                    j = i + 3
                    while j < len(toks) and toks[j][0] in ("public", "protected", "private", "virtual"):
                        j += 1
                    if j < len(toks) and toks[j][0] in names:
                        more.add(toks[i + 1][0])
        if more <= names:
            return names
        names |= more


# Words that stand before a brace or a bracket without naming what is declared.
KEYWORDS = {"return", "else", "do", "try", "case", "new", "delete", "throw", "co_return", "co_yield", "goto",
            "sizeof", "alignof", "decltype", "typename", "template", "operator", "const", "constexpr", "static",
            "if", "for", "while", "switch", "catch", "noexcept", "mutable", "override", "final"}
# A reason after the mark: a few words at least ("plain loop: safe" says nothing).
MARK_REASON_WORDS = 3
MARK_REASON = re.compile(r"[^\W\d_][\w'-]*")


def stepped(words):
    """The names a run of tokens steps (++it, k--, i += 1); the tokens come one character each."""
    out = set()
    for k in range(len(words) - 1):
        if words[k] not in ("+", "-"):
            continue
        if words[k + 1] == words[k]:
            out |= {w for w in words[max(k - 1, 0):k] + words[k + 2:k + 3] if IDENTIFIER.match(w)}
        elif words[k + 1] == "=" and k > 0 and IDENTIFIER.match(words[k - 1]):
            out.add(words[k - 1])
    return out


def for_entries(head):
    """The names a for loop's head gives each entry: a range's variable, what an index loop steps.
    None when the head is neither."""
    depth, colon, semis = 0, None, []
    for k, w in enumerate(head):
        if w in ("(", "[", "{"):
            depth += 1
        elif w in (")", "]", "}"):
            depth -= 1
        elif depth == 0 and w == ":":
            colon = colon if colon is not None else k
        elif depth == 0 and w == ";":
            semis.append(k)
    entries = set()
    if colon is not None and not semis:
        before = head[:colon]
        if "[" in before:
            entries |= {w for w in before[before.index("["):] if IDENTIFIER.match(w)}
        elif before:
            entries.add(before[-1])
        return entries
    if len(semis) == 2:
        init = head[:semis[0]]
        entries |= {init[k - 1] for k in range(1, len(init)) if init[k] in ("=", "{") and IDENTIFIER.match(init[k - 1])}
        return entries | stepped(head)
    return None


def lambda_at(toks, i, end):
    """(parameter names, body start, body end) of a lambda that starts at toks[i] ("["), or None."""
    j = skip_balanced(toks, i, "[", "]")
    names = set()
    if j < end and toks[j][0] == "(":
        close = skip_balanced(toks, j, "(", ")")
        params = [w for w, _ in toks[j + 1:close - 1]]
        depth, last = 0, None
        for w in params + [","]:
            if w in ("(", "[", "{", "<"):
                depth += 1
            elif w in (")", "]", "}", ">"):
                depth -= 1
            elif w == "," and depth == 0:
                if last:
                    names.add(last)
                last = None
            elif depth == 0 and w == "=":
                depth = 100  # a default value: the name came before it
            elif depth == 0 and IDENTIFIER.match(w):
                last = w
            if depth >= 100 and w == ",":
                depth = 0
        j = close
    while j < end and toks[j][0] != "{":
        if toks[j][0] in (";", ")", ","):
            return None
        j += 1
    if j >= end:
        return None
    return names, j, skip_balanced(toks, j, "{", "}")


def loops(toks):
    """(kind, line, names of each entry, head words, body tokens) of each loop over a list: for,
    while, do ... while, and std::for_each with a lambda."""
    n = len(toks)
    do_tails = set()
    for i, (t, line) in enumerate(toks):
        if t == "for" and i + 1 < n and toks[i + 1][0] == "(":
            close = skip_balanced(toks, i + 1, "(", ")")
            head = [w for w, _ in toks[i + 2:close - 1]]
            entries = for_entries(head)
            if entries is None:
                continue
            yield "for", line, entries, head, toks[close:statement_end(toks, close)]
        elif t == "while" and i + 1 < n and toks[i + 1][0] == "(" and i not in do_tails:
            close = skip_balanced(toks, i + 1, "(", ")")
            head = [w for w, _ in toks[i + 2:close - 1]]
            body = toks[close:statement_end(toks, close)]
            yield "while", line, stepped(head) | stepped([w for w, _ in body]), head, body
        elif t == "do":
            end = statement_end(toks, i + 1)
            if end + 1 < n and toks[end][0] == "while" and toks[end + 1][0] == "(":
                do_tails.add(end)
                close = skip_balanced(toks, end + 1, "(", ")")
                head = [w for w, _ in toks[end + 2:close - 1]]
                body = toks[i + 1:end]
                yield "while", line, stepped(head) | stepped([w for w, _ in body]), head, body
        elif t == "for_each" and i + 1 < n and toks[i + 1][0] == "(":
            close = skip_balanced(toks, i + 1, "(", ")")
            head = [w for w, _ in toks[i + 2:close - 1]]
            for k in range(i + 2, close - 1):
                if toks[k][0] == "[" and toks[k - 1][0] in (",", "("):
                    found = lambda_at(toks, k, close)
                    if found and found[0]:
                        names, start, stop = found
                        yield "for_each", line, names, head, toks[start:stop]
                    break


def drawn(body, k):
    """The tokens a declaration at body[k] ("=" or a brace) takes its value from, or None."""
    if k < 1 or not IDENTIFIER.match(body[k - 1][0]) or body[k - 1][0] in KEYWORDS:
        return None
    before = body[k - 2][0] if k >= 2 else ""
    if before in ("->", ".", "::"):
        return None
    if body[k][0] == "=":
        if k + 1 < len(body) and body[k + 1][0] == "=":
            return None
        return expression_at(body, k + 1)
    # A brace initialises a variable when a type stands before the name (TControl* c{...}).
    if body[k][0] == "{" and (before in ("*", "&", ">") or (IDENTIFIER.match(before) and before not in KEYWORDS)):
        return expression_at(body, k + 1)
    return None


def mark_reason(lines, at):
    """The words of the reason a mark at lines[at] gives, its comment lines below it included."""
    text = lines[at].split(WALK_MARK, 1)[1]
    k = at + 1
    while k < len(lines) and lines[k].strip().startswith("//") and WALK_MARK not in lines[k]:
        text += " " + lines[k].strip()[2:]
        k += 1
    return MARK_REASON.findall(text)


def unguarded_walks(path, text, toks, walk_type_names):
    """Loops that call out to each entry of a list without the walk idiom, and marks that give no reason."""
    # Variables and parameters that are walks.
    walks = set()
    for i, (t, _) in enumerate(toks):
        if t not in walk_type_names:
            continue
        j = i + 1
        if j < len(toks) and toks[j][0] == "<":
            j = skip_balanced(toks, j, "<", ">")
        while j < len(toks) and toks[j][0] in ("&", "*", "const"):
            j += 1
        if j < len(toks) and IDENTIFIER.match(toks[j][0]):
            walks.add(toks[j][0])
    lines = text.split("\n")
    found = []
    for at, l in enumerate(lines):
        s = l.strip()
        if s.startswith("//") and WALK_MARK in s and len(mark_reason(lines, at)) < MARK_REASON_WORDS:
            found.append(f"{path}:{at + 1}: a '{WALK_MARK}' mark gives no reason; say after the colon why no entry "
                         "can be lost or freed under the loop, or walk it with the idiom")
    for kind, line, entries, head, body in loops(toks):
        if not entries or walks & set(head):
            continue
        entries = set(entries)
        # What is drawn from an entry is one too (TControl* c = list_[i], TControl* c{list_[i]}).
        idiom = False
        for k in range(1, len(body)):
            rhs = drawn(body, k)
            if rhs is None:
                continue
            if entries & set(rhs):
                entries.add(body[k - 1][0])
                idiom = idiom or bool(walks & set(rhs))
        if idiom:
            continue
        calls = []
        for k, (w, _) in enumerate(body):
            if not CALL_OUT.match(w) or k + 1 >= len(body) or body[k + 1][0] != "(":
                continue
            on = expression_at(body, k + 2) if CALL_OUT_TO.match(w) else receiver(body, k)
            if entries & set(on):
                calls.append(w)
        if not calls:
            continue
        above = line - 2
        marked = False
        while above >= 0 and lines[above].strip().startswith("//"):
            marked = marked or WALK_MARK in lines[above]
            above -= 1
        if not marked:
            what = {"for": "a loop", "while": "a while loop", "for_each": "a for_each"}[kind]
            found.append(f"{path}:{line}: {what} tells each entry ({', '.join(sorted(set(calls)))}) without the walk "
                         f"idiom; walk it with WalkNotified or a TListWalk, or say why it is safe (// {WALK_MARK} ...)")
    return found


def check(root):
    root = os.path.abspath(root)
    classes, outside = [], []
    problems = []
    walk_files = []
    for path in library_files(root):
        rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        toks = tokens(text)
        scan(rel, toks, classes, outside)
        problems += hand_counted_brackets(rel, toks)
        if rel.split(os.sep)[0] in WALK_TOPS:
            walk_files.append((rel, text, toks))
    walk_type_names = walk_types(toks for _, _, toks in walk_files)
    for rel, text, toks in walk_files:
        problems += unguarded_walks(rel, text, toks, walk_type_names)

    # One definition per name.
    by_name = {}
    for c in classes:
        if c.namespace is None:
            continue
        key = f"{c.namespace}::{c.name}" if c.namespace else c.name
        by_name.setdefault(key, []).append(c)
    for key in sorted(by_name):
        places = by_name[key]
        files = sorted({c.path for c in places})
        if len(files) > 1:
            where = " and ".join(f"{c.path}:{c.line}" for c in sorted(places, key=lambda c: (c.path, c.line)))
            problems.append(f"{where}: two classes named {key}; give one another name or an unnamed namespace")

    # Destructors that run BeforeDestruction.
    info = {}
    for c in classes:
        info.setdefault(c.name, []).append(c)
    own_destructor = {}
    for name, path, line, state in outside:
        if state == "overrides":
            for c in info.get(name, []):
                c.overrides = True
        else:
            own_destructor.setdefault(name, []).append((path, line, state))
    marked = {}

    def is_marked(name, seen=()):
        if name in marked:
            return marked[name]
        if name == "TObject" or name in seen or name not in info:
            return False
        result = False
        for c in info[name]:
            if c.overrides or any(is_marked(b, seen + (name,)) for b in c.bases + c.template_args):
                result = True
        marked[name] = result
        return result

    layers = set()
    for c in classes:
        if is_marked(c.name):
            # A template layer between a marked class and its base (its own base is a
            # template parameter) tears down with the class.
            for b in c.bases:
                for layer in info.get(b, []):
                    if c.template_args and not layer.framework:
                        layers.add(layer.name)
    for c in classes:
        if not (c.framework or c.name in layers) or not (is_marked(c.name) or c.name in layers):
            continue
        states = []
        if c.destructor:
            states.append(c.destructor)
        states += own_destructor.get(c.name, [])
        defined = [s for s in states if s[2] != "declared"]
        if not states:
            if c.overrides:
                problems.append(f"{c.path}:{c.line}: {c.name} overrides BeforeDestruction and declares no destructor "
                                f"that begins with {GUARD}()")
            continue
        for path, line, state in defined:
            if state == "unguarded":
                problems.append(f"{path}:{line}: the destructor of {c.name} does not begin with {GUARD}()")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"class check: {len(problems)} fault(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
