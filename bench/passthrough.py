#!/usr/bin/env python3
"""Pass-through throughput: the same output (bench_passthrough_bench --dump,
mixed, long lines of plain ASCII or an SGR before every character) cat'ed
through a bare pty, through tmux and through a dizerod session, each in a
pty of the given size that this script drains as a fast terminal would.
Prints MiB/s for each and dizerod's ratio to tmux.

  bench/passthrough.py --bench build/bin/bench_passthrough_bench \\
      [--dizerod build/bin/dizerod] [--sizes 80x24,200x60,320x100] \\
      [--kinds mixed,ascii,sgr]
"""
import argparse
import fcntl
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

PRIMARY_DA_QUERIES = (b"\x1b[c", b"\x1b[0c")
PRIMARY_DA_REPLY = b"\x1b[?62;22c"


def run_in_pty(argv, rows, cols, env, timeout):
    """Runs argv on a new pty of rows x cols, reading everything it writes;
    answers a primary device attributes query as a plain xterm would."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    child = subprocess.Popen(argv, env=env, stdin=slave, stdout=slave, stderr=slave, start_new_session=True,
                             preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    deadline = time.monotonic() + timeout
    tail = b""
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 1.0)
            if not ready:
                if child.poll() is not None:
                    break
                continue
            try:
                data = os.read(master, 1 << 16)
            except OSError:
                break
            if not data:
                break
            seen = tail + data
            if any(q in seen for q in PRIMARY_DA_QUERIES):
                os.write(master, PRIMARY_DA_REPLY)
            tail = seen[-8:]
        else:
            child.kill()
            raise RuntimeError(f"{argv[0]} did not finish within {timeout} s")
    finally:
        os.close(master)
        child.wait()


def timed_cat(data_file, time_file):
    """The command run inside each terminal: cat timed from inside."""
    return (f"t0=$(date +%s%N); cat '{data_file}'; t1=$(date +%s%N); "
            f"echo $t0 $t1 > '{time_file}'")


def measure(kind, argv_for, data_file, rows, cols, work, env, timeout):
    time_file = os.path.join(work, f"{kind}-{cols}x{rows}.time")
    if os.path.exists(time_file):
        os.remove(time_file)
    run_in_pty(argv_for(timed_cat(data_file, time_file)), rows, cols, env, timeout)
    with open(time_file) as f:
        t0, t1 = (int(x) for x in f.read().split())
    return os.path.getsize(data_file) / (1 << 20) / ((t1 - t0) / 1e9)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", required=True, help="bench_passthrough_bench, which writes the data")
    parser.add_argument("--dizerod", help="the dizerod executable (run from a copy)")
    parser.add_argument("--sizes", default="80x24,200x60,320x100")
    parser.add_argument("--kinds", default="mixed")
    parser.add_argument("--timeout", type=float, default=120)
    args = parser.parse_args()

    env = dict(os.environ, TERM="xterm-256color", SHELL="/bin/sh")
    env.pop("TMUX", None)
    env.pop("DIZEROD_SESSION", None)
    work = tempfile.mkdtemp(prefix="dizerod-passthrough-")
    socket = f"dizerod-bench-{os.getpid()}"
    dizerod = None
    if args.dizerod:
        # Every start may rewrite the executable: run a copy, with the DOS
        # files where the executable looks for them.
        built = os.path.realpath(args.dizerod)
        os.makedirs(os.path.join(work, "bin"))
        dizerod = os.path.join(work, "bin", "dizerod")
        shutil.copy2(built, dizerod)
        share = os.path.normpath(os.path.join(os.path.dirname(built), "..", "share"))
        if os.path.isdir(share):
            shutil.copytree(share, os.path.join(work, "share"))

    terminals = [
        ("pty", lambda cmd: ["sh", "-c", cmd]),
        ("tmux", lambda cmd: ["tmux", "-L", socket, "-f", "/dev/null", "new-session", cmd]),
    ]
    if dizerod:
        terminals.append(("dizerod", lambda cmd: [dizerod, "--", "sh", "-c", cmd]))

    try:
        print(f"{'kind':>6} {'size':>8} " + " ".join(f"{k:>10}" for k, _ in terminals) + "   (MiB/s)"
              + ("   dizerod/tmux   pty/tmux" if dizerod else ""))
        for kind in args.kinds.split(","):
            for size in args.sizes.split(","):
                cols, rows = (int(x) for x in size.split("x"))
                data_file = os.path.join(work, f"data-{kind}-{size}")
                with open(data_file, "wb") as f:
                    subprocess.run([args.bench, "--dump", str(rows), str(cols), kind], stdout=f, check=True)
                rates = {k: measure(k, argv_for, data_file, rows, cols, work, env, args.timeout)
                         for k, argv_for in terminals}
                line = f"{kind:>6} {size:>8} " + " ".join(f"{rates[k]:10.1f}" for k, _ in terminals)
                if dizerod:
                    line += f"   {rates['dizerod'] / rates['tmux']:12.2f} {rates['pty'] / rates['tmux']:10.2f}"
                print(line, flush=True)
                os.remove(data_file)
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], stderr=subprocess.DEVNULL)
        socket_dir = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"), f"tmux-{os.getuid()}")
        if os.path.exists(os.path.join(socket_dir, socket)):
            os.remove(os.path.join(socket_dir, socket))
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
