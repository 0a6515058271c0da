#!/usr/bin/env python3
"""Writes the linker's symbol ordering file for the main program from a trace of one start.

The start-up bench's program (the program as main() composes it, ending once its main window
is shown) runs once under callgrind, offscreen, in a home of its own with the first-run files
start.sh writes and a controller address nobody answers on. Every function of the program's
own binary that ran is written, one mangled name a line, sorted by name so that the same
build gives the same file. Linked in that order (with -ffunction-sections) the code a start
runs lies in a few pages instead of being spread over the whole text.

Usage: tools/startup/startup_order.py [program] [output]
  program  build/bench/app/startup/qx_startup_program (built by the target qx_startup_bench)
  output   tools/startup/startup-order.txt
Needs valgrind.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Mangled C++ names and plain C names; callgrind's "0x..." for code without a symbol is left out.
SYMBOL = re.compile(r"^(_Z[\w.$]+|[A-Za-z_][\w.$]*)$")


def make_home(root):
    folder = os.path.join(root, ".config", "quorvantix")
    os.makedirs(os.path.join(folder, "Quorvantix 10.9"))
    with open(os.path.join(folder, "Connections.txt"), "w") as f:
        f.write("1\nLoopBack:Ethernet:127.0.0.251:2233:\n")
    with open(os.path.join(folder, "Quorvantix.sec"), "w") as f:
        f.write("QXSEC 2\n0\n1\n2\nOFF\n")
    with open(os.path.join(folder, "Quorvantix 10.9", "Quorvantix.ini"), "w") as f:
        f.write("[Connection]\nLastLaser=LoopBack\n[LastSelection]\nConnectionRight=LoopBack\n")
    os.makedirs(os.path.join(root, "run"), mode=0o700)


def child_environment(home):
    env = {k: v for k, v in os.environ.items()
           if k not in ("HOME", "QT_QPA_PLATFORM", "QX_UNATTENDED") and not k.startswith("XDG_")}
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "QT_QPA_PLATFORM": "offscreen",
        "QX_UNATTENDED": "1",
    })
    return env


def functions_run(trace, program):
    """The functions of `program` with instructions counted in a callgrind output file."""
    names = {"ob": {}, "fn": {}}
    current_ob = None
    current_fn = None
    found = set()
    compressed = re.compile(r"^\((\d+)\)(?: (.*))?$")

    def resolve(kind, value):
        m = compressed.match(value)
        if not m:
            return value
        if m.group(2) is not None:
            names[kind][m.group(1)] = m.group(2)
        return names[kind].get(m.group(1))

    target = os.path.realpath(program)
    with open(trace, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("ob="):
                current_ob = resolve("ob", line[3:].rstrip("\n"))
            elif line.startswith("fn="):
                current_fn = resolve("fn", line[3:].rstrip("\n"))
            elif line.startswith(("cob=", "cfl=", "cfi=", "cfe=")):
                kind = line[:line.index("=")]
                if kind == "cob":
                    resolve("ob", line[4:].rstrip("\n"))
            elif line.startswith("cfn="):
                resolve("fn", line[4:].rstrip("\n"))
            elif line[:1].isdigit() or line[:1] in "+-*":
                if current_fn and current_ob and os.path.realpath(current_ob) == target:
                    found.add(current_fn)
            elif line.startswith("calls="):
                # The next cost line is the call's inclusive cost, not the caller's own.
                next(f, None)
    return sorted(name for name in found if SYMBOL.match(name))


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        ROOT, "build", "bench", "app", "startup", "qx_startup_program")
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "tools", "startup", "startup-order.txt")
    if not shutil.which("valgrind"):
        sys.exit("startup_order.py: needs valgrind (Debian package valgrind)")
    if not os.access(program, os.X_OK):
        sys.exit(f"startup_order.py: {program} is not built (target qx_startup_bench)")
    with tempfile.TemporaryDirectory(prefix="qx-startup-order-") as work:
        home = os.path.join(work, "home")
        make_home(home)
        trace = os.path.join(work, "callgrind.out")
        # Twice: the first start writes the program's files, the second is the start traced.
        for args in ([program], ["valgrind", "--tool=callgrind", "--demangle=no", "--dump-line=no",
                                 "--compress-pos=no", "--callgrind-out-file=" + trace, program]):
            done = subprocess.run(args, env=child_environment(home), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if done.returncode != 0:
                sys.exit(f"startup_order.py: {' '.join(args[:2])} ended with {done.returncode}\n{done.stderr[-2000:]}")
        functions = functions_run(trace, program)
    if not functions:
        sys.exit("startup_order.py: the trace names no function of the program")
    with open(output, "w") as f:
        f.write("".join(name + "\n" for name in functions))
    print(f"startup_order.py: {len(functions)} functions written to {output}")


if __name__ == "__main__":
    main()
