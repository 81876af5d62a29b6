#!/usr/bin/env python3
"""Fails when a function under src/ is longer than 120 lines.

Functions are found by Universal Ctags (every definition, lambdas included:
a lambda's lines count towards the function it is written in as well). A
function's length is the number of lines from the line naming it to the line
of its closing brace, never less than clang-tidy's readability-function-size
counts (from the opening brace), so whatever passes here passes there too.

    python3 scripts/check_function_size.py [SRC_DIR]

Every .h and .cpp file under SRC_DIR is read; a definition whose end ctags
cannot find is an error, not a pass. Functions still being split on other
branches are listed in PENDING: they are named on every run, and one that
has become short enough must leave the list (the run fails until it does).
"""

import os
import pathlib
import shutil
import subprocess
import sys

LIMIT = 120

# (path under src/, function name) of functions over the limit that work in
# progress elsewhere splits; empty once that work is in.
PENDING = {}


def source_files(src):
    files = []
    for folder, _, names in os.walk(src):
        files += [pathlib.Path(folder) / n for n in names if n.endswith((".h", ".cpp"))]
    return sorted(files)


def functions(src, files):
    """(path, name, first line, length) of every function definition."""
    ctags = shutil.which("ctags")
    if ctags is None:
        sys.exit("check_function_size: ctags (Universal Ctags) is not installed; scripts/install-deps.sh installs it")
    command = [ctags, "-x", "--_xformat=%F\t%n\t%{end}\t%N", "--kinds-C++=f", "--language-force=C++", "-L", "-"]
    listed = "".join(f"{path}\n" for path in files)
    result = subprocess.run(command, input=listed, capture_output=True, text=True, check=False)
    if result.returncode != 0 or result.stderr.strip():
        sys.exit(f"check_function_size: ctags failed: {result.stderr.strip()}")
    found = []
    for row in result.stdout.splitlines():
        path, first, end, name = row.split("\t", 3)
        relative = pathlib.Path(path).relative_to(src).as_posix()
        if not end.isdigit():
            sys.exit(f"check_function_size: src/{relative}:{first}: ctags found no end for {name}")
        found.append((relative, name, int(first), int(end) - int(first)))
    return found


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    files = source_files(src)
    if not files:
        sys.exit(f"check_function_size: no .h or .cpp file under {src}")
    found = functions(src, files)
    over = [f for f in found if f[3] > LIMIT]
    # A source file in which ctags sees no function is named, in case it
    # could not read one rather than there being none.
    with_functions = {f[0] for f in found}
    for path in files:
        relative = path.relative_to(src).as_posix()
        if path.suffix == ".cpp" and relative not in with_functions:
            print(f"no function definition found in src/{relative}")

    problems = []
    for relative, name, first, length in over:
        if (relative, name) in PENDING:
            print(f"still over, being split ({PENDING[(relative, name)]}): src/{relative}:{first}: {name}, {length} lines")
        else:
            problems.append(f"src/{relative}:{first}: {name} is {length} lines long (at most {LIMIT}): split it")
    for relative, name in sorted(PENDING):
        if not any((f[0], f[1]) == (relative, name) for f in over):
            problems.append(f"src/{relative}: {name} is no longer over {LIMIT} lines: take it out of PENDING in scripts/check_function_size.py")
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{len(files)} files, {len(over)} functions over {LIMIT} lines, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
