#!/usr/bin/env python3
"""Measures how much of what a real run executes the Logical Tree holds.

A program built with --coverage and run on a real workload leaves .gcda
files beside its objects; gcov's JSON output names every function with
its execution count. velmor's Logical Tree (`velmor --export json`, with
the switches given) names the functions it reaches from main(); GNU
cflow's tree (`cflow -b --main=main`) does the same for comparison.
Functions are compared by name.

    scripts/tree_coverage.py --velmor build/velmor --dir PROGRAM \
        --objects OBJDIR [--switches "/BRIEF /REFS /HEADERS"] \
        [--cflow-flags "-I include"] [--show N] (file.c ... | @compile_commands.json)

velmor runs in a temporary copy of nothing: in PROGRAM itself its data
files are written beside the sources, so they are removed afterwards.
Prints: executed functions, the share velmor's tree holds, cflow's share,
and with --show the executed functions velmor's tree misses.
"""

import argparse
import glob
import gzip
import json
import os
import re
import subprocess
import sys


def executed_functions(objects):
    names = set()
    for gcda in glob.glob(os.path.join(objects, "**", "*.gcda"), recursive=True):
        gcda = os.path.abspath(gcda)
        out = subprocess.run(["gcov", "--json-format", "--stdout", gcda],
                             cwd=os.path.dirname(gcda), capture_output=True)
        for line in out.stdout.splitlines():
            if not line.strip():
                continue
            try:
                data = json.loads(line)
            except ValueError:
                continue
            for f in data.get("files", []):
                for fn in f.get("functions", []):
                    if fn.get("execution_count", 0) > 0:
                        names.add(fn.get("demangled_name") or fn["name"])
    return names


def velmor_tree(velmor, directory, switches, files):
    args = [velmor, "--export", "json"] + files + switches.split()
    out = subprocess.run(args, cwd=directory, capture_output=True, text=True)
    for stem in glob.glob(os.path.join(directory, "*.dt[pl]")):
        os.remove(stem)
    if out.returncode != 0:
        sys.exit("velmor failed: " + out.stderr[-2000:])
    tree = json.loads(out.stdout)
    return {node["name"] for node in tree["logical"]}, len(tree["sources"])


def cflow_tree(directory, flags, files):
    c_files = [f for f in files if f.endswith(".c")]
    out = subprocess.run(["cflow", "-b", "--main=main"] + flags.split() + c_files,
                         cwd=directory, capture_output=True, text=True)
    names = set()
    for line in out.stdout.splitlines():
        m = re.match(r"\s*([A-Za-z_]\w*)\(\)", line)
        if m:
            names.add(m.group(1))
    return names


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--velmor", required=True)
    p.add_argument("--dir", required=True)
    p.add_argument("--objects", required=True)
    p.add_argument("--switches", default="/BRIEF /REFS /HEADERS")
    p.add_argument("--cflow-flags", default="")
    p.add_argument("--cflow-files", default="", help="files for cflow when velmor reads a list")
    p.add_argument("--show", type=int, default=0)
    p.add_argument("files", nargs="+")
    a = p.parse_args()
    executed = executed_functions(a.objects)
    tree, sources = velmor_tree(os.path.abspath(a.velmor), a.dir, a.switches, a.files)
    cflow_files = a.cflow_files.split() or a.files
    cflow = cflow_tree(a.dir, a.cflow_flags, cflow_files)
    held = executed & tree
    by_cflow = executed & cflow
    n = len(executed) or 1
    print(f"executed {len(executed)}  velmor {100.0 * len(held) / n:.1f}%  "
          f"cflow {100.0 * len(by_cflow) / n:.1f}%  sources read {sources}")
    if a.show:
        for name in sorted(executed - tree)[: a.show]:
            print("  missed:", name, "(cflow has it)" if name in cflow else "")


if __name__ == "__main__":
    main()
