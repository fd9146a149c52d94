#!/usr/bin/env python3
"""The include graph of the build's targets, checked against the links each target declares.

    scripts/include_graph.py [--layers build/layers.json]          print the graph, exit 1 on faults
    scripts/include_graph.py --layers FILE --check TARGET --stamp S  check one target (the build does)
    scripts/include_graph.py --figure engine_                      the links of one family, top first

The layer table (layers.json) is written by CMake: every library and tool of ours with its folder,
its sources and the targets it links. A file belongs to the target of the deepest folder holding it
(a .cpp to the target that compiles it). An include of a file of another target is allowed only when
the including target links that target, directly or through the targets it links; an include of
tests/, bench/ or fuzz/ never is. The printed graph lists each target's includes by target, bottom
to top, and any cycle among them.
"""

import argparse
import json
import os
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cpp"}
NEVER_INCLUDED = ("tests/", "bench/", "fuzz/")


class Layers:
    def __init__(self, path):
        table = json.loads(Path(path).read_text())
        self.root = Path(table["root"])
        self.targets = [t["name"] for t in table["targets"]]
        self.dir = {t["name"]: self.rel(t["dir"]) for t in table["targets"]}
        self.links = {t["name"]: list(t["links"]) for t in table["targets"]}
        self.compiled_by = {}
        for t in table["targets"]:
            for source in t["sources"]:
                self.compiled_by.setdefault(self.rel(source), t["name"])
        self.closure = {name: self._reach(name) for name in self.targets}

    def rel(self, path):
        return os.path.relpath(path, self.root).replace(os.sep, "/")

    def _reach(self, name):
        seen, stack = set(), list(self.links[name])
        while stack:
            link = stack.pop()
            if link not in seen:
                seen.add(link)
                stack.extend(self.links.get(link, []))
        return seen

    def compiled(self, name):
        return any(target == name for target in self.compiled_by.values())

    def owner(self, rel):
        """The target a repository file belongs to, or None."""
        if rel in self.compiled_by:
            return self.compiled_by[rel]
        if Path(rel).suffix in {".c", ".cpp"}:
            return None  # compiled by no target of ours (a test, a benchmark)
        best, best_len = None, -1
        for name, folder in self.dir.items():
            prefix = folder + "/"
            if (rel.startswith(prefix) or folder == ".") and len(folder) > best_len:
                best, best_len = name, len(folder)
        return best

    def files_of(self, name):
        folder = self.root / self.dir[name]
        for path in sorted(folder.rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                rel = self.rel(path)
                if self.owner(rel) == name:
                    yield rel

    def includes(self, rel):
        """(line number, included repository path) of each quoted include that names a file of ours."""
        path = self.root / rel
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1)
            for candidate in (self.root / name, path.parent / name):
                if candidate.is_file():
                    yield number, self.rel(candidate)
                    break
            else:
                if name.startswith(NEVER_INCLUDED):
                    yield number, name

    def faults_of(self, name):
        """Each include of the target that reaches a target it does not link."""
        for rel in self.files_of(name):
            for number, included in self.includes(rel):
                if included.startswith(NEVER_INCLUDED):
                    yield f"{rel}:{number}: error: {name} includes {included}, which is test code"
                    continue
                target = self.owner(included)
                if target is None or target == name or target in self.closure[name]:
                    continue
                yield (f"{rel}:{number}: error: {name} includes {included} of {target}, "
                       f"which {name} does not link")

    def edges(self, name):
        """The targets the target's files include, with the count of includes of each."""
        counts = {}
        for rel in self.files_of(name):
            for _, included in self.includes(rel):
                target = self.owner(included)
                if target is not None and target != name:
                    counts[target] = counts.get(target, 0) + 1
        return counts


def find_cycle(graph):
    """One cycle of the graph as a list of nodes, or None."""
    state, path = {}, []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for next_node in sorted(graph.get(node, ())):
            if state.get(next_node) == "open":
                return path[path.index(next_node):] + [next_node]
            if next_node not in state:
                found = visit(next_node)
                if found:
                    return found
        path.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def print_graph(layers):
    faults = 0
    graph = {}
    for name in layers.targets:
        edges = layers.edges(name)
        graph[name] = set(edges)
        parts = []
        for target in sorted(edges):
            mark = "" if target in layers.closure[name] else "  <-- NOT LINKED"
            parts.append(f"{target} ({edges[target]}){mark}")
        print(f"{name} [{layers.dir[name]}]")
        for part in parts:
            print(f"    -> {part}")
        # A link is used when an include reaches it or a target it stands for (the engine).
        unused = sorted(link for link in layers.links[name]
                        if link not in edges and not (layers.closure[link] & set(edges)))
        if unused and layers.compiled(name):
            print(f"    links without an include: {', '.join(unused)}")
        for fault in layers.faults_of(name):
            print(f"    {fault}")
            faults += 1
    cycle = find_cycle(graph)
    if cycle:
        print("cycle: " + " -> ".join(cycle))
        faults += 1
    print(f"{len(layers.targets)} targets, {faults} fault(s)")
    return 1 if faults else 0


def print_figure(layers, prefix):
    family = [name for name in layers.targets if name.startswith(prefix)]
    width = max(len(name) - len(prefix) for name in family) + 2
    for name in reversed(family):
        links = [link[len(prefix):] for link in layers.links[name] if link.startswith(prefix)]
        short = name[len(prefix):]
        print((f"  {short:<{width}}" + (f"→ {'  '.join(links)}" if links else "")).rstrip())
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = Path(__file__).resolve().parent.parent
    parser.add_argument("--layers", default=str(here / "build" / "layers.json"),
                        help="the layer table CMake writes (default: build/layers.json)")
    parser.add_argument("--check", metavar="TARGET", help="check one target and exit 1 on a fault")
    parser.add_argument("--stamp", help="file touched when the check passes")
    parser.add_argument("--figure", metavar="PREFIX",
                        help="print the links of the targets named PREFIX..., top first (docs/engine.md)")
    args = parser.parse_args()
    if not Path(args.layers).is_file():
        sys.exit(f"include_graph: no layer table at {args.layers}; configure the build first")
    layers = Layers(args.layers)
    if args.figure is not None:
        return print_figure(layers, args.figure)
    if not args.check:
        return print_graph(layers)
    if args.check not in layers.dir:
        sys.exit(f"include_graph: unknown target {args.check}")
    faults = list(layers.faults_of(args.check))
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        return 1
    if args.stamp:
        Path(args.stamp).parent.mkdir(parents=True, exist_ok=True)
        Path(args.stamp).touch()
    return 0


if __name__ == "__main__":
    sys.exit(main())
