#!/usr/bin/env python3
"""The include and layering check of the test command.

Every C++ file may include only headers of its own folder's library and of the libraries
that library links in its CMakeLists.txt (transitively, through what they link
publicly), whether it names them in quotes or in angle brackets; and nothing under
platform/, grid/, framed/, auxlibs/ or app/ includes cx/ or links a cx library. The
libraries are read from the CMake files themselves (brisquell_library, brisquell_test,
add_library, add_executable, target_link_libraries, brisquell_link_units,
target_include_directories). The contact book's program alone may take the cx libraries'
units whole (brisquell_link_units), which starts them; its code names none of them.

A target or a library it links may be named through a variable: one set (set, list
APPEND) earlier in the same CMakeLists.txt, in a parent's before it adds the folder, or in
the top CMakeLists.txt and the cmake modules it includes (the BRISQUELL_* lists). A set
under a condition or in a loop adds to what the variable may hold; a set in a function
counts for nothing outside it. A name the check cannot resolve (an unknown variable, a
generator expression) is a violation: a link the check cannot see is one it cannot check.

The include rule alone trusts the link lists: an include that reaches up passes when the
same change adds the upward library to DEPS. So the links are checked too: against the
order of LAYERS below, and for cycles, which CMake links without a word.

Usage: check_includes.py [ROOT]. Prints one line per violation and exits 1 when there is
any; exits 0 otherwise (also for a tree without C++ sources).
"""
import os
import re
import sys

SOURCE_EXT = (".cpp", ".h")
SKIP_DIRS = {".git", "fuzz", "run"}
# The folders whose code never names the second control library: the layers below it, and
# the contact book, whose program only takes its units whole so that they start.
NO_CX_CODE = ("platform", "grid", "framed", "auxlibs", "app")

# The layer order, bottom first. A library may link libraries of lower layers and, inside
# its own layer, only those of its own group (a folder prefix): the libraries of one
# group (grid/*, cx/*) stand on each other in an order that only the cycle rule keeps.
# The order is written here rather than read from the links, since read from the links it
# would accept whatever edge is added. The platform is cut finer because its libraries
# stand in for the system's layers: objects and strings, then drawing, data and sound on
# the host libraries, the window manager, the themes and the host's event loop, the
# common controls and the shell, the component framework, and its data-aware controls
# and the spreadsheet automation; the tools (the starter database) serve the tests and the
# benchmarks. Folders outside every group (a test's small tree) are
# not ordered; a new folder under platform/ must be given its place.
LAYERS = (
    ("platform/core",),
    ("platform/gdi", "platform/data", "platform/mm"),
    ("platform/win",),
    ("platform/uxtheme", "platform/host"),
    ("platform/winctrls", "platform/shell"),
    ("platform/vcl",),
    ("platform/dbctrls", "platform/excel"),
    ("resources", "grid", "framed", "auxlibs"),
    ("cx",),
    ("app",),
    ("tools",),
    ("tests", "bench"),
)
ORDERED_TOPS = {"platform"}


def layer_of(folder):
    """(layer index, group) of a repository-relative folder, or None when unordered."""
    best = None
    for index, groups in enumerate(LAYERS):
        for group in groups:
            if folder == group or folder.startswith(group + os.sep):
                if best is None or len(group) > len(best[1]):
                    best = (index, group)
    return best


class Target:
    def __init__(self, name, folder):
        self.name = name
        self.folder = folder          # repository-relative folder of its CMakeLists.txt
        self.sources = set()          # repository-relative paths
        self.public = []              # linked names that its users see as well
        self.private = []             # linked names for its own sources only
        self.units = []               # libraries whose units it takes whole (brisquell_link_units)
        self.include_dirs = []        # repository-relative extra include folders
        self.is_library = False


def strip_comments(text):
    out = []
    for line in text.splitlines():
        quoted = False
        for i, ch in enumerate(line):
            if ch == '"':
                quoted = not quoted
            elif ch == "#" and not quoted:
                line = line[:i]
                break
        out.append(line)
    return "\n".join(out)


def commands(text):
    """(name, [arguments]) of every command of a CMake file."""
    text = strip_comments(text)
    pos = 0
    pattern = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(")
    while True:
        m = pattern.search(text, pos)
        if not m:
            return
        depth, i, quoted = 1, m.end(), False
        args, cur = [], ""
        while i < len(text) and depth:
            ch = text[i]
            if quoted:
                if ch == "\\" and i + 1 < len(text):
                    cur += text[i:i + 2]
                    i += 2
                    continue
                if ch == '"':
                    quoted = False
                else:
                    cur += ch
            elif ch == '"':
                quoted = True
            elif ch == "(":
                depth += 1
                cur += ch
            elif ch == ")":
                depth -= 1
                if depth:
                    cur += ch
            elif ch.isspace():
                if cur:
                    args.append(cur)
                cur = ""
            else:
                cur += ch
            i += 1
        if cur:
            args.append(cur)
        yield m.group(1), args
        pos = i


def expand(arg, root, folder):
    return (arg.replace("${CMAKE_CURRENT_SOURCE_DIR}", os.path.join(root, folder))
               .replace("${PROJECT_SOURCE_DIR}", root))


def relative_path(arg, root, folder):
    """The repository-relative path that a CMake argument names, or None."""
    arg = expand(arg, root, folder)
    if "$" in arg:
        return None
    path = arg if os.path.isabs(arg) else os.path.join(root, folder, arg)
    return os.path.relpath(os.path.normpath(path), root)


def glob_sources(root, folder, exclude):
    names = sorted(os.listdir(os.path.join(root, folder)))
    return {os.path.join(folder, n) if folder != "." else n
            for n in names if n.endswith(".cpp") and n not in exclude}


def keyword_lists(args, keywords):
    lists = {k: [] for k in keywords}
    lists[None] = []
    cur = None
    for a in args:
        if a in keywords:
            cur = a
        else:
            lists[cur].append(a)
    return lists


VARIABLE = re.compile(r"\$\{([A-Za-z0-9_.+-]+)\}")
# Keywords of the link commands: which list the names after them go to.
LINK_KEYWORDS = {"PUBLIC": "public", "INTERFACE": "public", "LINK_PUBLIC": "public",
                 "LINK_INTERFACE_LIBRARIES": "public", "PRIVATE": "private", "LINK_PRIVATE": "private"}


def resolve(arg, variables):
    """The items a CMake argument stands for, or None when it names something unknown."""
    text = arg
    while True:
        # The innermost reference first: ${${X}} names the variable X holds.
        m = VARIABLE.search(text)
        if not m:
            break
        value = variables.get(m.group(1))
        if value is None:
            return None
        text = text[:m.start()] + ";".join(value) + text[m.end():]
    if "$" in text:
        return None  # a generator expression, $ENV{...}, a name made of a reference
    return [item for item in text.split(";") if item]


def resolve_all(args, variables):
    """(items, [arguments that did not resolve])."""
    items, unknown = [], []
    for a in args:
        r = resolve(a, variables)
        if r is None:
            unknown.append(a)
        else:
            items += r
    return items, unknown


def assign(variables, name, value, conditional):
    """A set of name to value (None: unknown); under a condition it adds what it may hold."""
    if not conditional:
        if value is None or value:
            variables[name] = value
        else:
            variables.pop(name, None)
    elif value is None or (name in variables and variables[name] is None):
        variables[name] = None
    else:
        old = variables.get(name, [])
        variables[name] = old + [v for v in value if v not in old]


class Reader:
    """The CMake files of a tree, run for their variables in the order CMake runs them."""

    def __init__(self, root):
        self.root = root
        self.parsed = {}

    def file_commands(self, path):
        if path not in self.parsed:
            with open(path, encoding="utf-8") as f:
                self.parsed[path] = list(commands(f.read()))
        return self.parsed[path]

    def seeded(self, variables, folder):
        variables = dict(variables)
        variables["PROJECT_SOURCE_DIR"] = variables["CMAKE_SOURCE_DIR"] = [self.root]
        variables["CMAKE_CURRENT_SOURCE_DIR"] = [os.path.normpath(os.path.join(self.root, folder))]
        return variables

    def run(self, cmds, variables, folder, on_command=None, stop=None, nested=0):
        """Runs the variable commands of a file: set, unset, list(APPEND), include. Passes
        every other command outside a function body to on_command(name, args, variables).
        Returns True at add_subdirectory(stop)."""
        in_function = 0
        for name, args in cmds:
            lname = name.lower()
            if lname in ("function", "macro"):
                in_function += 1
            elif lname in ("endfunction", "endmacro"):
                in_function -= 1
            elif in_function:
                continue
            elif lname in ("if", "foreach", "while"):
                nested += 1
            elif lname in ("endif", "endforeach", "endwhile"):
                nested -= 1
            elif lname == "set" and args and "PARENT_SCOPE" not in args:
                values = args[1:args.index("CACHE")] if "CACHE" in args else args[1:]
                items, unknown = resolve_all(values, variables)
                assign(variables, args[0], None if unknown else items, nested > 0)
            elif lname == "unset" and args and not nested:
                variables.pop(args[0], None)
            elif lname == "list" and len(args) > 1 and args[0] == "APPEND":
                items, unknown = resolve_all(args[2:], variables)
                old = variables.get(args[1], [])
                assign(variables, args[1], None if unknown or old is None else old + items, nested > 0)
            elif lname == "include" and args:
                target = resolve(args[0], variables)
                if target and len(target) == 1:
                    path = os.path.normpath(os.path.join(self.root, folder, target[0]))
                    if path.startswith(self.root + os.sep) and os.path.isfile(path):
                        self.run(self.file_commands(path), variables, folder, nested=nested)
            elif lname == "add_subdirectory" and stop is not None and args:
                sub = resolve(args[0], variables)
                if sub and os.path.normpath(os.path.join(folder, sub[0])) == stop:
                    return True
            elif on_command:
                on_command(lname, args, variables)
        return False

    def inherited(self, folder):
        """The variables a folder's CMakeLists.txt starts with: its parents' as they add it."""
        if folder == ".":
            return {}
        parent = os.path.dirname(folder) or "."
        while parent != "." and not os.path.isfile(os.path.join(self.root, parent, "CMakeLists.txt")):
            parent = os.path.dirname(parent) or "."
        path = os.path.join(self.root, parent, "CMakeLists.txt")
        if not os.path.isfile(path):
            return {}
        variables = self.seeded(self.inherited(parent), parent)
        self.run(self.file_commands(path), variables, parent, stop=folder)
        return variables


def read_targets(root):
    """(targets by name, folder -> [Target] defined there, [links the check cannot resolve])."""
    targets = {}
    folders = {}
    unresolved = []
    reader = Reader(root)
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIP_DIRS and not d.startswith("build") and not d.startswith("."))
        if "CMakeLists.txt" not in filenames:
            continue
        where = f"{rel}/CMakeLists.txt"

        def names(command, target, args, variables):
            items, unknown = resolve_all(args, variables)
            for a in unknown:
                unresolved.append(f"{where}: {command} of {target} names {a}, which the check cannot resolve")
            return items

        folder_targets = folders.setdefault(rel, [])

        def define(target):
            targets[target.name] = target
            folder_targets.append(target)

        def on_command(name, args, variables):
            if not args:
                return
            link_forms = ("brisquell_library", "brisquell_test", "add_library", "add_executable",
                          "target_sources", "target_link_libraries", "brisquell_link_units",
                          "target_include_directories")
            if name not in link_forms:
                return
            first = resolve(args[0], variables)
            if not first or len(first) != 1:
                unresolved.append(f"{where}: {name} names its target as {args[0]}, which the check cannot resolve")
                return
            tname = first[0]
            if name in ("brisquell_library", "brisquell_test"):
                t = Target(tname, rel)
                kw = keyword_lists(args[1:], ("DEPS", "PRIVATE_DEPS", "EXCLUDE", "UNITY_ALONE"))
                deps = names(name, tname, kw["DEPS"], variables)
                private = names(name, tname, kw["PRIVATE_DEPS"], variables)
                t.sources = glob_sources(root, rel, set(kw["EXCLUDE"]))
                t.is_library = name == "brisquell_library"
                t.public = deps if t.is_library else []
                t.private = private + ([] if t.is_library else deps)
                define(t)
            elif name in ("add_library", "add_executable"):
                t = Target(tname, rel)
                t.is_library = name == "add_library"
                for a in args[1:]:
                    p = relative_path(a, root, rel)
                    if p and p.endswith(".cpp"):
                        t.sources.add(p)
                define(t)
            elif tname not in targets:
                return  # a target of CMake's or of a package
            elif name == "target_sources":
                for a in args[1:]:
                    p = relative_path(a, root, rel)
                    if p and p.endswith(".cpp"):
                        targets[tname].sources.add(p)
            elif name == "target_link_libraries":
                t = targets[tname]
                into = "public"  # the plain signature: users see the links as well
                for a in args[1:]:
                    if a in LINK_KEYWORDS:
                        into = LINK_KEYWORDS[a]
                    else:
                        getattr(t, into).extend(names(name, tname, [a], variables))
            elif name == "brisquell_link_units":
                targets[tname].units += names(name, tname, args[1:], variables)
            elif name == "target_include_directories":
                for a in args[1:]:
                    p = relative_path(a, root, rel)
                    if p and os.path.isdir(os.path.join(root, p)):
                        targets[tname].include_dirs.append(p)

        variables = reader.seeded(reader.inherited(rel), rel)
        reader.run(reader.file_commands(os.path.join(dirpath, "CMakeLists.txt")), variables, rel, on_command)
        if not folders[rel]:
            del folders[rel]
    return targets, folders, unresolved


def closure(target, targets, units=True):
    """Folders of the target and of every library it reaches by linking (with or without
    the libraries whose units it takes whole), and the names it reaches."""
    seen, reached = set(), {target.folder}
    todo = list(target.public) + list(target.private) + (list(target.units) if units else [])
    while todo:
        name = todo.pop()
        if name in seen or name not in targets:
            continue
        seen.add(name)
        dep = targets[name]
        if dep.is_library:
            reached.add(dep.folder)
            todo += dep.public
    return reached, seen


def owning_folder(path, folders):
    """The nearest folder above the file whose CMakeLists.txt defines targets."""
    d = os.path.dirname(path) or "."
    while True:
        if d in folders:
            return d
        if d in (".", ""):
            return None
        d = os.path.dirname(d) or "."


INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def link_problems(targets):
    """Links against the layer order, and link cycles."""
    problems = []
    for t in sorted(targets.values(), key=lambda t: (t.folder, t.name)):
        own = layer_of(t.folder)
        if own is None:
            if t.folder.split(os.sep)[0] in ORDERED_TOPS and t.is_library:
                problems.append(f"{t.folder}/CMakeLists.txt: {t.name} is in no layer of the "
                                f"order in scripts/check_includes.py")
            continue
        for name in t.public + t.private + t.units:
            dep = targets.get(name)
            if dep is None or not dep.is_library:
                continue
            theirs = layer_of(dep.folder)
            if theirs is None:
                continue
            if theirs[0] > own[0] or (theirs[0] == own[0] and theirs[1] != own[1]):
                problems.append(f"{t.folder}/CMakeLists.txt: {t.name} links {name} of "
                                f"{dep.folder}/, which is not below it")
    # Cycles: a depth-first walk over the links between the tree's own targets.
    state, stack, reported = {}, [], set()

    def visit(name):
        state[name] = 1
        stack.append(name)
        t = targets[name]
        for dep in t.public + t.private + t.units:
            if dep not in targets:
                continue
            if state.get(dep) == 1:
                cycle = stack[stack.index(dep):]
                key = frozenset(cycle)
                if key not in reported:
                    reported.add(key)
                    # Told from its least name, whichever target the walk began at.
                    first = cycle.index(min(cycle))
                    cycle = cycle[first:] + cycle[:first] + [cycle[first]]
                    problems.append(f"{targets[cycle[0]].folder}/CMakeLists.txt: link cycle "
                                    + " -> ".join(cycle))
            elif dep not in state:
                visit(dep)
        stack.pop()
        state[name] = 2

    for name in sorted(targets):
        if name not in state:
            visit(name)
    return problems


def check(root):
    root = os.path.abspath(root)
    targets, folders, problems = read_targets(root)
    problems += link_problems(targets)

    for t in targets.values():
        top = t.folder.split(os.sep)[0]
        if top in NO_CX_CODE:
            # A program may take the units whole: they start, and its code (held to the
            # include rule) cannot call them.
            _, linked = closure(t, targets, units=t.is_library)
            for name in sorted(linked):
                if targets[name].folder.split(os.sep)[0] == "cx":
                    problems.append(f"{t.folder}/CMakeLists.txt: {t.name} links {name} of cx/")

    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIP_DIRS and not d.startswith("build") and not d.startswith("."))
        for fn in sorted(filenames):
            if not fn.endswith(SOURCE_EXT):
                continue
            path = os.path.normpath(os.path.join(rel_dir, fn))
            folder = owning_folder(path, folders)
            if folder is None:
                continue
            own = [t for t in folders[folder] if path in t.sources] or folders[folder]
            allowed = set()
            include_dirs = []
            for t in own:
                allowed |= closure(t, targets)[0]
                include_dirs += t.include_dirs
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1) or m.group(2)
                # Angle brackets do not search the including file's folder.
                bases = ([] if m.group(2) else [os.path.dirname(path)]) + include_dirs + ["."]
                found = None
                for base in bases:
                    candidate = os.path.normpath(os.path.join(base, name))
                    if os.path.isfile(os.path.join(root, candidate)):
                        found = candidate
                        break
                if found is None:
                    continue  # a system or generated header
                where = f"{path}:{number}"
                if path.split(os.sep)[0] in NO_CX_CODE and found.split(os.sep)[0] == "cx":
                    problems.append(f"{where}: includes {found}: nothing under "
                                    f"{', '.join(NO_CX_CODE)} includes cx/")
                    continue
                owner = owning_folder(found, folders)
                if owner is None:
                    problems.append(f"{where}: includes {found}, which belongs to no library")
                elif owner not in allowed:
                    names = " ".join(t.name for t in own)
                    problems.append(f"{where}: includes {found} of {owner}/, which {names} does not link")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"include check: {len(problems)} include(s) or link(s) across the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
