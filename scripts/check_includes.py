#!/usr/bin/env python3
"""The include and layering check of the test command.

Every C++ file may include only headers of its own folder's library and of the libraries
that library links in its CMakeLists.txt (transitively, through what they link
publicly), whether it names them in quotes or in angle brackets; and nothing under
platform/, grid/, framed/, auxlibs/ or app/ includes cx/ or links a cx library. The
libraries are read from the CMake files themselves (brisquell_library, brisquell_test,
add_library, add_executable, target_link_libraries, target_include_directories).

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
# The layers below the second control library.
BELOW_CX = ("platform", "grid", "framed", "auxlibs", "app")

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
    ("cx", "app"),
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


def read_targets(root):
    targets = {}
    folders = {}   # folder -> [Target] defined there
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIP_DIRS and not d.startswith("build") and not d.startswith("."))
        if "CMakeLists.txt" not in filenames:
            continue
        with open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8") as f:
            text = f.read()
        for name, args in commands(text):
            if not args:
                continue
            if name in ("brisquell_library", "brisquell_test"):
                t = Target(args[0], rel)
                kw = keyword_lists(args[1:], ("DEPS", "PRIVATE_DEPS", "EXCLUDE"))
                t.sources = glob_sources(root, rel, set(kw["EXCLUDE"]))
                t.public = kw["DEPS"] if name == "brisquell_library" else []
                t.private = kw["PRIVATE_DEPS"] + ([] if name == "brisquell_library" else kw["DEPS"])
                t.is_library = name == "brisquell_library"
                targets[t.name] = t
                folders.setdefault(rel, []).append(t)
            elif name in ("add_library", "add_executable"):
                t = Target(args[0], rel)
                t.is_library = name == "add_library"
                for a in args[1:]:
                    p = relative_path(a, root, rel)
                    if p and p.endswith(".cpp"):
                        t.sources.add(p)
                targets[t.name] = t
                folders.setdefault(rel, []).append(t)
            elif name == "target_sources" and args[0] in targets:
                for a in args[1:]:
                    p = relative_path(a, root, rel)
                    if p and p.endswith(".cpp"):
                        targets[args[0]].sources.add(p)
            elif name == "target_link_libraries" and args[0] in targets:
                kw = keyword_lists(args[1:], ("PUBLIC", "PRIVATE", "INTERFACE"))
                t = targets[args[0]]
                t.public += kw["PUBLIC"] + kw["INTERFACE"] + kw[None]
                t.private += kw["PRIVATE"]
            elif name == "target_include_directories" and args[0] in targets:
                for a in args[1:]:
                    p = relative_path(a, root, rel)
                    if p and os.path.isdir(os.path.join(root, p)):
                        targets[args[0]].include_dirs.append(p)
    return targets, folders


def closure(target, targets):
    """Folders of the target and of every library it reaches by linking."""
    seen, reached = set(), {target.folder}
    todo = list(target.public) + list(target.private)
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
        for name in t.public + t.private:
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
        for dep in t.public + t.private:
            if dep not in targets:
                continue
            if state.get(dep) == 1:
                cycle = stack[stack.index(dep):] + [dep]
                key = frozenset(cycle)
                if key not in reported:
                    reported.add(key)
                    problems.append(f"{targets[dep].folder}/CMakeLists.txt: link cycle "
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
    targets, folders = read_targets(root)
    problems = link_problems(targets)

    for t in targets.values():
        top = t.folder.split(os.sep)[0]
        if top in BELOW_CX:
            _, linked = closure(t, targets)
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
                if path.split(os.sep)[0] in BELOW_CX and found.split(os.sep)[0] == "cx":
                    problems.append(f"{where}: includes {found}: nothing under "
                                    f"{', '.join(BELOW_CX)} includes cx/")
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
