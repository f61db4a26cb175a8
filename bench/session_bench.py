#!/usr/bin/env python3
"""The session's latency, idle cost and memory, each beside a reference run
in the same invocation:

  hot key   Shift+F1 after "printf" at bash's prompt, to the window's last
            cell (its bottom-right corner) on the terminal; the bound is the
            next tick (54.9 ms at most) plus 5 ms
  echo      a keystroke to its echo through bash: in a dizerod session, in
            tmux (server and client), and bash alone in a pty
  idle      CPU of dizerod (and of the tmux server) over 10 s at the prompt
  memory    resident memory of dizerod against a tmux server and client

  bench/session_bench.py [--dizerod build/bin/dizerod] [--rounds 30]
"""
import argparse
import fcntl
import os
import random
import select
import statistics
import struct
import subprocess
import sys
import termios
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
PRIMARY_DA_QUERIES = (b"\x1b[c", b"\x1b[0c")
PRIMARY_DA_REPLY = b"\x1b[?62;22c"
WINDOW_LAST_CELL = "╛".encode()
SHIFT_F1 = b"\x1b[1;2P"


class Pty:
    """A program on a new pty that this script reads as a fast terminal."""

    def __init__(self, argv, env, rows=24, cols=80):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.child = subprocess.Popen(argv, env=env, stdin=slave, stdout=slave, stderr=slave,
                                      start_new_session=True,
                                      preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.seen = b""

    def read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return b""
        try:
            data = os.read(self.master, 1 << 16)
        except OSError:
            return b""
        if any(q in self.seen[-8:] + data for q in PRIMARY_DA_QUERIES):
            os.write(self.master, PRIMARY_DA_REPLY)
        self.seen = (self.seen + data)[-65536:]
        return data

    def wait_for(self, needle, timeout=10.0):
        """Reads until `needle` has come; the time it came."""
        end = time.monotonic() + timeout
        window = b""
        while time.monotonic() < end:
            data = self.read(0.05)
            window = (window + data)[-(len(needle) + 65536):]
            if needle in window:
                return time.monotonic()
        raise RuntimeError(f"{needle!r} did not come")

    def drain(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.read(max(0.0, end - time.monotonic()))

    def type(self, data):
        os.write(self.master, data)

    def close(self):
        self.child.kill()
        self.child.wait()
        os.close(self.master)


def environment(prompt):
    env = dict(os.environ)
    env.update({"TERM": "xterm-256color", "PS1": prompt, "INPUTRC": "/dev/null", "HOME": "/tmp"})
    return env


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def echo_latency(term, rounds):
    """Median and worst time from a keystroke to its echo, in ms."""
    times = []
    for i in range(rounds):
        letter = bytes([ord("a") + i % 26])
        term.drain(0.02)
        start = time.monotonic()
        term.type(letter)
        term.wait_for(letter, 2.0)
        times.append((time.monotonic() - start) * 1000)
    term.type(b"\x15")  # Ctrl+U: the line is empty again
    term.drain(0.1)
    return statistics.median(times), max(times)


def hot_key_latency(term, rounds):
    times = []
    term.type(b"printf")
    term.wait_for(b"printf")
    for _ in range(rounds):
        term.drain(0.05 + random.uniform(0, 0.055))  # anywhere in a tick
        start = time.monotonic()
        term.type(SHIFT_F1)
        end = term.wait_for(WINDOW_LAST_CELL, 2.0)
        times.append((end - start) * 1000)
        term.type(b"\x1b")
        term.drain(0.15)
    term.type(b"\x15")
    return times


def tmux_pids(server):
    out = subprocess.run(["tmux", "-L", server, "display", "-p", "#{pid}"], capture_output=True, text=True)
    return int(out.stdout.strip())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dizerod", default="build/bin/dizerod")
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--idle", type=float, default=10.0)
    args = parser.parse_args()
    bash = ["bash", "--norc", "--noprofile"]

    session = Pty([args.dizerod, "--"] + bash, environment("dz$ "))
    session.wait_for(b"dz$")
    session.drain(0.3)
    hot = hot_key_latency(session, args.rounds)
    print(f"hot key to the window's last cell: median {statistics.median(hot):.1f} ms, "
          f"max {max(hot):.1f} ms over {len(hot)} (bound: 54.9 + 5 = 59.9 ms)")

    # The same while the hosted program floods the terminal with output.
    session.type(b"yes 'printf flood'\r")
    session.drain(0.5)
    flood = []
    for _ in range(max(5, args.rounds // 3)):
        session.drain(0.05 + random.uniform(0, 0.055))
        start = time.monotonic()
        session.type(SHIFT_F1)
        end = session.wait_for(WINDOW_LAST_CELL, 2.0)
        flood.append((end - start) * 1000)
        session.type(b"\x1b")
        session.drain(0.2)
    session.type(b"\x03")
    session.drain(0.5)
    print(f"hot key under a flood of output (yes): median {statistics.median(flood):.1f} ms, "
          f"max {max(flood):.1f} ms over {len(flood)}")

    server = f"dz-bench-{os.getpid()}"
    tmux = Pty(["tmux", "-L", server, "-f", "/dev/null", "new-session"] + bash, environment("tm$ "))
    tmux.wait_for(b"tm$")
    tmux.drain(0.3)
    plain = Pty(bash, environment("sh$ "))
    plain.wait_for(b"sh$")

    results = {name: echo_latency(term, args.rounds) for name, term in
               (("dizerod", session), ("tmux", tmux), ("bash alone", plain))}
    for name, (median, worst) in results.items():
        print(f"keystroke to echo through {name}: median {median:.2f} ms, max {worst:.2f} ms")
    print(f"echo ratio dizerod / tmux (medians): {results['dizerod'][0] / results['tmux'][0]:.2f}")

    server_pid = tmux_pids(server)
    before = {"dizerod": cpu_seconds(session.child.pid), "tmux server": cpu_seconds(server_pid),
              "tmux client": cpu_seconds(tmux.child.pid)}
    start = time.monotonic()
    end = start + args.idle
    while time.monotonic() < end:
        for term in (session, tmux):
            term.read(0.05)
    elapsed = time.monotonic() - start
    after = {"dizerod": cpu_seconds(session.child.pid), "tmux server": cpu_seconds(server_pid),
             "tmux client": cpu_seconds(tmux.child.pid)}
    for name in before:
        print(f"idle CPU of {name} over {elapsed:.1f} s: {100 * (after[name] - before[name]) / elapsed:.3f}% of a core")

    dz = rss_kib(session.child.pid)
    tm = rss_kib(server_pid) + rss_kib(tmux.child.pid)
    print(f"memory: dizerod {dz} KiB, tmux server + client {tm} KiB (ratio {dz / tm:.2f})")

    subprocess.run(["tmux", "-L", server, "kill-server"], capture_output=True)
    for term in (session, tmux, plain):
        term.close()


if __name__ == "__main__":
    sys.exit(main())
