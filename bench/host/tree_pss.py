#!/usr/bin/env python3
"""Memory of a process tree: the proportional set size (Pss in /proc/<pid>/smaps_rollup) of a
process and all its descendants (a WebKit program's network and web processes), summed.
Prints "<kB> <processes> <name:kB,...>".
usage: tree_pss.py <pid>"""
import os
import sys


def parents():
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The name may hold spaces and parentheses: the fields after it start past the last ')'.
        fields = stat[stat.rindex(")") + 2:].split()
        table[int(entry)] = int(fields[1])
    return table


def pss_kb(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def name(pid):
    # The program's file name: comm is cut at 15 characters (WebKitNetworkPr).
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            program = f.read().split(b"\0")[0].decode(errors="replace")
        if program:
            return os.path.basename(program).replace(",", "_").replace(" ", "_")
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip().replace(",", "_").replace(" ", "_")
    except OSError:
        return "?"


def main():
    root = int(sys.argv[1])
    parent = parents()
    tree, frontier = [root], [root]
    while frontier:
        children = [p for p, pp in parent.items() if pp in frontier and p not in tree]
        tree += children
        frontier = children
    sizes = [(name(p), pss_kb(p)) for p in tree]
    total = sum(kb for _, kb in sizes)
    print(total, len(tree), ",".join(f"{n}:{kb}" for n, kb in sizes))


if __name__ == "__main__":
    main()
