#!/usr/bin/env python3
"""Compares velmor's call edges with the compiler's parse of the same files.

For each C file named, clang's syntax tree (clang -fsyntax-only -Xclang
-ast-dump=json, with the flags given) yields the direct calls: every call
expression whose callee is a plain reference to a named function, written
in the file itself, name and parentheses (a call that only a macro's
replacement text holds is not counted, nor a name handed to a macro that
calls it). velmor's Physical Tree, from `velmor --export json`, yields
each function's calls (a call marked "through", a member's or a macro's,
calls no function of its name). Only calls between functions that the
named files define count on both sides. An edge is the caller's file, the
caller's name and the callee's name. Two kinds of edge count neither way:
one whose every call clang finds is written in a macro's argument, and one
of velmor's alone whose every call lies on a line the preprocessor (clang
-E with the same flags) drops, in a branch clang skips, or inside the
parentheses of a function-like macro that the preprocessor knows there
(the call of `assert(f(x))` that a configuration compiles away).

    scripts/compare_call_edges.py --velmor build/velmor --dir PROGRAM \
        [--cflags "-DX -Iinclude"] [--switches "/HEADERS /I=DIR"] [--show N] file.c ...

The sources are only read: velmor runs on copies in a temporary directory,
where its data files go. Prints one line:
program, clang's edges, missed (percent of clang's edges) and false (percent
of velmor's edges); --show lists that many missed and false edges with
their lines. More than 20 files are analysed with /MANY.
"""

import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor


class Locations:
    """Follows the dump's locations in the order they are written: a file
    or line is written only when it differs from the last location's."""

    def __init__(self):
        self.file = None
        self.line = None

    def bare(self, loc):
        if "file" in loc:
            self.file = loc["file"]
        if "line" in loc:
            self.line = loc["line"]
        return (self.file, self.line, loc.get("offset", -1))

    def take(self, loc):
        """(file, line, literal) of a location: where it was expanded, and
        whether its text is in the file itself rather than in a macro's
        replacement. A macro's argument is text of the file: it is spelt
        after the macro's name, where a replacement text is spelt in the
        macro's definition, before."""
        if not loc:
            return (None, None, False, -1, 0, False)
        if "spellingLoc" in loc:
            spelled = self.bare(loc["spellingLoc"])
            expansion = loc["expansionLoc"]
            where = self.bare(expansion)
            literal = (bool(expansion.get("isMacroArgExpansion")) and spelled[0] == where[0]
                       and spelled[2] > where[2])
            return (where[0], where[1], literal, where[2], expansion.get("tokLen", 0), literal)
        where = self.bare(loc)
        return (where[0], where[1], True, where[2], loc.get("tokLen", 0), False)


def is_location(d):
    return "spellingLoc" in d or "offset" in d or "tokLen" in d


def callee_of(call):
    """The function a call expression names directly, or None."""
    inner = call.get("inner") or []
    if not inner:
        return None
    e = inner[0]
    while e.get("kind") == "ImplicitCastExpr" and e.get("inner"):
        e = e["inner"][0]
    if e.get("kind") != "DeclRefExpr":
        return None
    ref = e.get("referencedDecl") or {}
    if ref.get("kind") != "FunctionDecl":
        return None
    return ref.get("name")


def clang_facts(args):
    """Definitions and calls of one file, as clang reads it."""
    directory, cflags, name = args
    sys.setrecursionlimit(1000000)
    cmd = ["clang", "-fsyntax-only", "-w", "-Xclang", "-ast-dump=json"] + cflags + [name]
    out = subprocess.run(cmd, cwd=directory, capture_output=True)
    if not out.stdout:
        sys.stderr.write(out.stderr.decode(errors="replace"))
        raise SystemExit(f"clang could not read {name}")
    errors = out.stderr.count(b" error: ")
    if errors:
        first = out.stderr.decode(errors="replace").splitlines()[0]
        sys.stderr.write(f"  clang: {errors} errors in {name} ({first})\n")
    tree = json.loads(out.stdout)
    locs = Locations()

    # First, in the order written, where each node is: its "loc", else the
    # beginning of its "range".
    def annotate(value):
        if isinstance(value, list):
            for v in value:
                annotate(v)
        elif isinstance(value, dict):
            if is_location(value):
                locs.take(value)
                return
            where = None
            end = None
            for k, v in value.items():
                if k == "loc":
                    where = locs.take(v)
                elif k == "range" and isinstance(v, dict):
                    begin = locs.take(v.get("begin", {}))
                    end = locs.take(v.get("end", {}))
                    if where is None:
                        where = begin
                else:
                    annotate(v)
            if "kind" in value:
                value["_where"] = where or (None, None, False, -1, 0, False)
                value["_end"] = end or (None, None, False, -1, 0, False)

    annotate(tree)
    with open(os.path.join(directory, name), "rb") as f:
        source = f.read()
    definitions = set()
    calls = []  # (caller, callee, line, in a macro's argument)

    def walk(node, caller):
        if isinstance(node, list):
            for v in node:
                walk(v, caller)
            return
        if not isinstance(node, dict) or "kind" not in node:
            return
        kind = node["kind"]
        file, line, literal = node["_where"][:3]
        if kind == "FunctionDecl":
            has_body = any(c.get("kind") == "CompoundStmt" for c in node.get("inner") or [])
            if has_body:
                caller = None
                if file == name and literal:
                    definitions.add(node["name"])
                    caller = node["name"]
        elif kind == "CallExpr" and caller is not None:
            callee = callee_of(node)
            if callee is not None:
                ref = node["inner"][0]
                while ref.get("kind") == "ImplicitCastExpr" and ref.get("inner"):
                    ref = ref["inner"][0]
                rfile, rline, rliteral, roffset, rlength, in_argument = ref["_where"]
                # The name and the call's closing parenthesis both written
                # in the file: a name handed to a macro that calls it is no
                # call written there. A macro named as the function it wraps
                # ("#define error(...) (error(__VA_ARGS__), 0)") is: the
                # file names the function where the macro is used.
                efile, _, eliteral = node["_end"][:3]
                wraps = (not rliteral and rfile == name and roffset >= 0 and
                         source[roffset:roffset + rlength] == callee.encode())
                if rfile == name and ((rliteral and efile == name and eliteral) or wraps):
                    calls.append((caller, callee, rline, in_argument))
        walk(node.get("inner") or [], caller)

    walk(tree, None)
    return (name, definitions, calls, live_lines(directory, cflags, name),
            function_macros(directory, cflags, name))


def function_macros(directory, cflags, name):
    """The names of the function-like macros defined at the file's end."""
    out = subprocess.run(["clang", "-E", "-dM", "-w"] + cflags + [name], cwd=directory,
                         capture_output=True)
    names = set()
    for text in out.stdout.decode(errors="replace").splitlines():
        m = re.match(r"#define ([A-Za-z_][A-Za-z0-9_]*)\(", text)
        if m:
            names.add(m.group(1))
    return names


def in_macro_argument(source_lines, line, callee, macros):
    """Whether each call of `callee` on `line` (1-based) lies inside the
    parentheses of one of `macros`, read over that line and the five
    before it."""
    first = max(0, line - 6)
    before = "\n".join(source_lines[first:line - 1])
    text = before + ("\n" if before else "") + source_lines[line - 1]
    start = len(text) - len(source_lines[line - 1])
    found = False
    for m in re.finditer(r"\b" + re.escape(callee) + r"\s*\(", text):
        if m.start() < start:
            continue
        found = True
        depth, inside = 0, False
        for i in range(m.start() - 1, -1, -1):
            c = text[i]
            if c == ")":
                depth += 1
            elif c == "(":
                if depth > 0:
                    depth -= 1
                    continue
                word = re.search(r"([A-Za-z_][A-Za-z0-9_]*)\s*$", text[:i])
                if word and word.group(1) in macros:
                    inside = True
                    break
        if not inside:
            return False
    return found


def live_lines(directory, cflags, name):
    """The lines of the file the preprocessor keeps tokens of: those of
    the branches clang compiles."""
    out = subprocess.run(["clang", "-E", "-w"] + cflags + [name], cwd=directory,
                         capture_output=True)
    live = set()
    current, line = None, 0
    for text in out.stdout.decode(errors="replace").split("\n"):
        if text.startswith("# ") and text[2:3].isdigit():
            parts = text.split(" ", 3)
            line, current = int(parts[1]), parts[2].strip('"')
            continue
        if current == name and text.strip():
            live.add(line)
        line += 1
    return live


def velmor_edges(velmor, directory, names, extra):
    """(file, caller, callee) -> line, from velmor's export, and the stop
    message when the analysis stopped."""
    edges = {}
    with tempfile.TemporaryDirectory() as work:
        listed = []
        for n in names:
            local = os.path.join(work, n.replace("/", "__"))
            shutil.copyfile(os.path.join(directory, n), local)
            listed.append(os.path.basename(local))
        switches = ["/BRIEF"] + (["/MANY"] if len(listed) > 20 else []) + extra
        out = subprocess.run([velmor, "--export", "json"] + listed + switches, cwd=work,
                             capture_output=True)
        if out.returncode != 0:
            return edges, (out.stdout + out.stderr).decode(errors="replace")
        doc = json.loads(out.stdout)
    current = None
    for e in doc["physical"]:
        if e["kind"] == "defn":
            # An included file read with /HEADERS keeps its own name.
            f = e["file"]
            current = (names[f] if f < len(names) else doc["sources"][f], e["name"])
        elif e["kind"] in ("call", "recur") and current is not None and "through" not in e:
            edges.setdefault((current[0], current[1], e["name"]), []).append(e["line"])
    return edges, None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--velmor", required=True)
    p.add_argument("--dir", required=True)
    p.add_argument("--cflags", default="")
    p.add_argument("--name", default=None)
    p.add_argument("--show", type=int, default=0)
    p.add_argument("--switches", default="", help="more switches for velmor (/HEADERS /I=DIR)")
    p.add_argument("--jobs", type=int, default=6)
    p.add_argument("files", nargs="+")
    a = p.parse_args()
    cflags = shlex.split(a.cflags)
    with ProcessPoolExecutor(max_workers=a.jobs) as pool:
        facts = list(pool.map(clang_facts, [(a.dir, cflags, n) for n in a.files]))
    defined = set()
    for _, definitions, _, _, _ in facts:
        defined |= definitions
    clang = {}
    in_arguments = {}  # edge -> whether every call of it is in a macro's argument
    live, macros = {}, {}
    for name, definitions, calls, lines, names in facts:
        live[name] = lines
        macros[name] = names
        for caller, callee, line, in_argument in calls:
            if callee in defined:
                clang.setdefault((name, caller, callee), line)
                key = (name, caller, callee)
                in_arguments[key] = in_arguments.get(key, True) and in_argument
    neutral = {k for k, v in in_arguments.items() if v}
    velmor, stopped = velmor_edges(os.path.abspath(a.velmor), a.dir, a.files, shlex.split(a.switches))
    sources = {}
    for k, v in velmor.items():
        if not any(line in live.get(k[0], ()) for line in v):
            neutral.add(k)  # only in branches clang skips
        elif k not in clang and k[2] in defined:
            if k[0] not in sources:
                with open(os.path.join(a.dir, k[0]), "rb") as f:
                    sources[k[0]] = f.read().decode(errors="replace").split("\n")
            if all(in_macro_argument(sources[k[0]], line, k[2], macros[k[0]]) for line in v):
                neutral.add(k)  # only in macros' arguments
    velmor = {k: v[0] for k, v in velmor.items() if k[2] in defined and k not in neutral}
    clang = {k: v for k, v in clang.items() if k not in neutral}
    missed = sorted(set(clang) - set(velmor))
    false = sorted(set(velmor) - set(clang))
    label = a.name or os.path.basename(os.path.normpath(a.dir))
    pct = lambda n, d: 100.0 * n / d if d else 0.0
    print(f"{label}\tclang {len(clang)}\tvelmor {len(velmor)}\t"
          f"missed {len(missed)} ({pct(len(missed), len(clang)):.1f}%)\t"
          f"false {len(false)} ({pct(len(false), len(velmor)):.1f}%)")
    if stopped:
        print(f"  velmor stopped: {stopped.strip().splitlines()[-2:]}")
    if a.show:
        for f, caller, callee in missed[:a.show]:
            print(f"  missed {f}:{clang[(f, caller, callee)]} {caller} -> {callee}")
        for f, caller, callee in false[:a.show]:
            print(f"  false  {f}:{velmor[(f, caller, callee)]} {caller} -> {callee}")


if __name__ == "__main__":
    main()
