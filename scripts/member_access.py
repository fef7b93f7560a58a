#!/usr/bin/env python3
"""Counts the member functions a class declares, by access.

The class is read from the compiler's own syntax tree (clang++ -Xclang -ast-dump=json) of a
translation unit that includes only HEADER, so macros, inline bodies and declarations over
several lines count as the compiler sees them. Counted: the member functions the class
itself declares (inherited ones not, implicit ones not); constructors and the destructor
are counted apart. Access is that of the access specifier in force at the declaration.

Usage: member_access.py ROOT HEADER CLASS [ACCESS]. ROOT is the include root (the tree),
HEADER the header as it is included, CLASS the class name; with ACCESS (public, protected,
private) the names of the functions of that access are listed too.
"""
import collections
import json
import os
import subprocess
import sys
import tempfile


def syntax_tree(root, header, cls):
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, 'unit.cpp')
        with open(src, 'w') as f:
            f.write('#include "%s"\n' % header)
        out = subprocess.run(['clang++', '-std=c++20', '-I', root, '-fsyntax-only', '-w', '-Xclang', '-ast-dump=json',
                              '-Xclang', '-ast-dump-filter=' + cls, src],
                             capture_output=True, text=True, check=True).stdout
    # One JSON document for every declaration whose name matches the filter.
    decoder, i, docs = json.JSONDecoder(), 0, []
    while True:
        while i < len(out) and out[i].isspace():
            i += 1
        if i >= len(out):
            return docs
        doc, i = decoder.raw_decode(out, i)
        docs.append(doc)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    root, header, cls = sys.argv[1:4]
    docs = syntax_tree(root, header, cls)
    rec = next((d for d in docs if d.get('kind') == 'CXXRecordDecl' and d.get('name') == cls
                and d.get('completeDefinition')), None)
    if rec is None:
        sys.exit('%s is not defined in %s' % (cls, header))
    access = 'private' if rec.get('tagUsed') == 'class' else 'public'
    methods, special = collections.Counter(), collections.Counter()
    names = collections.defaultdict(list)
    for d in rec.get('inner', []):
        if d.get('isImplicit'):
            continue
        if d['kind'] == 'AccessSpecDecl':
            access = d['access']
        elif d['kind'] == 'CXXMethodDecl':
            methods[access] += 1
            names[access].append(d['name'])
        elif d['kind'] in ('CXXConstructorDecl', 'CXXDestructorDecl'):
            special[access] += 1
    print('%s: %d methods: %s; constructors and destructor: %s' % (
        cls, sum(methods.values()), ', '.join('%s %d' % (a, methods[a]) for a in ('public', 'protected', 'private')),
        ', '.join('%s %d' % (a, n) for a, n in sorted(special.items()))))
    if len(sys.argv) > 4:
        for n in sorted(names[sys.argv[4]]):
            print('  ' + n)


if __name__ == '__main__':
    main()
