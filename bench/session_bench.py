#!/usr/bin/env python3
"""The session's latency, idle cost, throughput of input and memory, each
beside tmux (server and client) in the same invocation:

  hot key   Shift+F1 after "printf" at bash's prompt, to the window's last
            cell (its bottom-right corner) on the terminal, at 80x24 and
            200x60, idle and while `yes` floods the terminal
  echo      a keystroke to its echo through bash (median, p99, max): in a
            dizerod session, in tmux, and bash alone in a pty
  idle      wake-ups a second (context switches in /proc/PID/status) and CPU
            over --idle seconds at bash's prompt and in an idle vim
  paste     1 MiB of text, without bracketed paste, into `cat > file`: the
            time until every byte is in the file, and that they all are
  typing    10,000 keystrokes, each its own write, as fast as the pty takes
            them, into `cat > file`: the time until all are there in order
  start     start-up to the first prompt with a terminal that answers the
            device-attributes query and with one that never does
  memory    resident memory of dizerod against a tmux server and client

  bench/session_bench.py [--dizerod build/bin/dizerod] [--rounds 40]
                         [--echoes 300] [--idle 30] [--only hot,echo,...]
                         [--baseline OTHER_DIZEROD]
"""
import argparse
import fcntl
import os
import random
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
PRIMARY_DA_QUERIES = (b"\x1b[c", b"\x1b[0c")
PRIMARY_DA_REPLY = b"\x1b[?62;22c"
WINDOW_LAST_CELL = "╛".encode()
SHIFT_F1 = b"\x1b[1;2P"
BASH = ["bash", "--norc", "--noprofile"]


class Pty:
    """A program on a new pty that this script reads as a fast terminal;
    one that never answers the device-attributes query when `silent`."""

    def __init__(self, argv, env, rows=24, cols=80, silent=False):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.started = time.monotonic()
        self.child = subprocess.Popen(argv, env=env, stdin=slave, stdout=slave, stderr=slave,
                                      start_new_session=True,
                                      preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.silent = silent
        self.seen = b""

    def read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return b""
        try:
            data = os.read(self.master, 1 << 16)
        except OSError:
            return b""
        if not self.silent and any(q in self.seen[-8:] + data for q in PRIMARY_DA_QUERIES):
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

    def feed(self, data, reading=()):
        """Writes all of `data` as fast as the pty takes it, reading this
        and the `reading` terminals meanwhile so that none stalls."""
        view = memoryview(data)
        while view:
            ready, writable, _ = select.select([self.master, *reading], [self.master], [], 1.0)
            for fd in ready:
                try:
                    os.read(fd, 1 << 16)
                except OSError:
                    pass
            if writable:
                view = view[os.write(self.master, view[:4096]):]

    def close(self):
        self.child.kill()
        self.child.wait()
        os.close(self.master)


class Tmux(Pty):
    """A tmux client on a server of its own, its pane running `argv`."""

    def __init__(self, argv, env, rows=24, cols=80):
        self.server = f"dz-bench-{os.getpid()}-{random.randrange(1 << 30)}"
        super().__init__(["tmux", "-L", self.server, "-f", "/dev/null", "new-session"] + argv, env, rows, cols)

    def server_pid(self):
        out = subprocess.run(["tmux", "-L", self.server, "display", "-p", "#{pid}"], capture_output=True, text=True)
        return int(out.stdout.strip())

    def close(self):
        subprocess.run(["tmux", "-L", self.server, "kill-server"], capture_output=True)
        super().close()


# A socket folder of the benchmark's own: on a shared machine, other
# sessions starting look at every socket in the user's folder, which would
# count as the idle session's wake-ups.
RUNTIME_DIR = tempfile.mkdtemp(prefix="dz-bench-run-")


def environment(prompt):
    env = dict(os.environ)
    env.update({"TERM": "xterm-256color", "PS1": prompt, "INPUTRC": "/dev/null", "HOME": "/tmp",
                "XDG_RUNTIME_DIR": RUNTIME_DIR})
    return env


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def switches(pid):
    """Context switches of the process so far, voluntary and not: its
    wake-ups."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                    total += int(line.split()[1])
    return total


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p / 100))]


def start_dizerod(args, argv, prompt, rows=24, cols=80, silent=False):
    session = Pty([args.dizerod, "--"] + argv, environment(prompt), rows, cols, silent)
    session.wait_for(prompt.strip().encode())
    return session


def start_tmux(argv, prompt, rows=24, cols=80):
    tmux = Tmux(argv, environment(prompt), rows, cols)
    tmux.wait_for(prompt.strip().encode())
    return tmux


def echo_latency(term, rounds):
    """Times from a keystroke to its echo, in ms."""
    times = []
    for i in range(rounds):
        letter = bytes([ord("a") + i % 26])
        term.drain(0.01 + random.uniform(0, 0.01))
        start = time.monotonic()
        term.type(letter)
        term.wait_for(letter, 2.0)
        times.append((time.monotonic() - start) * 1000)
        if i % 50 == 49:
            term.type(b"\x15")  # Ctrl+U: the line is empty again
    term.type(b"\x15")
    term.drain(0.1)
    return times


def hot_key_latency(term, rounds, settle):
    times = []
    for _ in range(rounds):
        term.drain(settle + random.uniform(0, 0.055))  # anywhere in a tick
        start = time.monotonic()
        term.type(SHIFT_F1)
        end = term.wait_for(WINDOW_LAST_CELL, 2.0)
        times.append((end - start) * 1000)
        term.type(b"\x1b")
    term.drain(0.2)  # the last Esc alone, not the start of what is typed next
    return times


def bench_hot_key(args):
    for rows, cols in ((24, 80), (60, 200)):
        session = start_dizerod(args, BASH, "dz$ ", rows, cols)
        session.drain(0.3)
        session.type(b"printf")
        session.wait_for(b"printf")
        idle = hot_key_latency(session, args.rounds, 0.1)
        session.type(b"\x15yes 'printf flood'\r")
        session.drain(0.5)
        flood = hot_key_latency(session, args.rounds, 0.15)
        session.type(b"\x03")
        session.drain(0.3)
        session.close()
        for name, times in (("idle", idle), ("under yes", flood)):
            print(f"hot key to the window's last cell, {cols}x{rows}, {name}: median {statistics.median(times):.1f} ms, "
                  f"max {max(times):.1f} ms over {len(times)} (bound: median 5, max 15)")


def bench_echo(args):
    terms = {"dizerod": start_dizerod(args, BASH, "dz$ "), "tmux": start_tmux(BASH, "tm$ "),
             "bash alone": Pty(BASH, environment("sh$ "))}
    terms["bash alone"].wait_for(b"sh$")
    if args.baseline:
        terms["dizerod " + args.baseline] = Pty([args.baseline, "--"] + BASH, environment("db$ "))
        terms["dizerod " + args.baseline].wait_for(b"db$")
    for term in terms.values():
        term.drain(0.3)
    results = {}
    # Turn about, so that the machine's load falls on each alike.
    for _ in range(5):
        for name, term in terms.items():
            results.setdefault(name, []).extend(echo_latency(term, args.echoes // 5))
    for name, times in results.items():
        print(f"keystroke to echo through {name}: median {statistics.median(times):.3f} ms, "
              f"p99 {percentile(times, 99):.3f} ms, max {max(times):.3f} ms over {len(times)}")
    dz, tm = results["dizerod"], results["tmux"]
    print(f"echo dizerod / tmux: median {statistics.median(dz) / statistics.median(tm):.2f}, "
          f"p99 {percentile(dz, 99) / percentile(tm, 99):.2f}")
    for term in terms.values():
        term.close()


def idle_cost(pids, terms, seconds):
    """Wake-ups a second and CPU (% of a core) of each process over `seconds`."""
    before = {name: (switches(pid), cpu_seconds(pid)) for name, pid in pids.items()}
    start = time.monotonic()
    end = start + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([t.master for t in terms], [], [], max(0.0, end - time.monotonic()))
        for fd in ready:
            try:
                os.read(fd, 1 << 16)
            except OSError:
                pass
    elapsed = time.monotonic() - start
    return {name: ((switches(pid) - before[name][0]) / elapsed, 100 * (cpu_seconds(pid) - before[name][1]) / elapsed)
            for name, pid in pids.items()}


def bench_idle(args):
    for what, argv in (("bash's prompt", BASH), ("an idle vim", ["vim", "-u", "NONE", "-N", "-n"])):
        session = start_dizerod(args, BASH, "dz$ ")
        tmux = start_tmux(BASH, "tm$ ")
        if argv != BASH:
            for term in (session, tmux):
                term.type(b"vim -u NONE -N -n\r")
                term.wait_for(b"~")
        for term in (session, tmux):
            term.drain(1.0)
        pids = {"dizerod": session.child.pid, "tmux server": tmux.server_pid(), "tmux client": tmux.child.pid}
        cost = idle_cost(pids, (session, tmux), args.idle)
        for name, (wakes, cpu) in cost.items():
            print(f"idle at {what}, {name}: {wakes:.2f} wake-ups/s, CPU {cpu:.4f}% of a core over {args.idle:.0f} s")
        tm_cpu = cost["tmux server"][1] + cost["tmux client"][1]
        print(f"idle at {what}: dizerod {cost['dizerod'][1]:.4f}% against tmux server + client {tm_cpu:.4f}%")
        if args.memory and argv == BASH:
            dz = rss_kib(session.child.pid)
            tm = rss_kib(pids["tmux server"]) + rss_kib(pids["tmux client"])
            print(f"memory: dizerod {dz} KiB, tmux server + client {tm} KiB (ratio {dz / tm:.2f})")
        session.close()
        tmux.close()


def text_of(size, line=79):
    """Printable text in lines, different throughout, of `size` bytes."""
    rng = random.Random(19)
    alphabet = bytes(range(0x20, 0x7F))
    out = bytearray()
    while len(out) < size:
        out += bytes(rng.choice(alphabet) for _ in range(line - 1)) + b"\r"
    return bytes(out[:size - 1]) + b"\r"


def into_cat(term, data, per_write, folder, name):
    """Types `data` into `cat > file` in `term`, `per_write` bytes a write;
    the seconds until the file holds it all, and whether it holds it right."""
    path = os.path.join(folder, name)
    term.type(f"stty -echoctl; cat > {path}\r".encode())
    term.wait_for(b"\n")
    term.drain(0.3)
    expected = data.replace(b"\r", b"\n")
    start = time.monotonic()
    if per_write >= 4096:
        term.feed(data)
    else:
        for i in range(0, len(data), per_write):
            chunk = data[i:i + per_write]
            while True:
                try:
                    os.write(term.master, chunk)
                    break
                except BlockingIOError:
                    term.read(0.001)
            if i % 256 == 0:
                while term.read(0):
                    pass
    end = start + 60
    while time.monotonic() < end:
        term.read(0.002)
        if os.path.exists(path) and os.path.getsize(path) >= len(expected):
            break
    took = time.monotonic() - start
    term.type(b"\x04")
    term.drain(0.3)
    with open(path, "rb") as f:
        got = f.read()
    return took, got == expected, len(got), len(expected)


def bench_input(args):
    folder = tempfile.mkdtemp(prefix="dz-bench-")
    paste = text_of(1 << 20)
    keys = text_of(10000, line=50)
    try:
        for name, start in (("dizerod", lambda: start_dizerod(args, BASH, "dz$ ")),
                            ("tmux", lambda: start_tmux(BASH, "tm$ "))):
            term = start()
            term.drain(0.3)
            took, right, got, want = into_cat(term, paste, 4096, folder, name + ".paste")
            print(f"paste of 1 MiB into cat through {name}: {took:.3f} s, "
                  f"{'every byte there' if right else f'WRONG: {got} of {want} bytes'}")
            took, right, got, want = into_cat(term, keys, 1, folder, name + ".keys")
            print(f"10,000 keystrokes into cat through {name}: {took:.3f} s, "
                  f"{'all there in order' if right else f'WRONG: {got} of {want} bytes'}")
            term.close()
    finally:
        shutil.rmtree(folder)


def bench_start(args):
    times = {False: [], True: []}
    for _ in range(args.starts):
        for silent in (False, True):
            session = Pty([args.dizerod, "--"] + BASH, environment("dz$ "), silent=silent)
            came = session.wait_for(b"dz$")
            times[silent].append((came - session.started) * 1000)
            session.close()
    answering, silent = statistics.median(times[False]), statistics.median(times[True])
    print(f"start-up to the first prompt: answering terminal {answering:.1f} ms, never-answering {silent:.1f} ms "
          f"(medians of {args.starts}; {silent - answering:+.1f} ms, bound +100)")
    tm = []
    for _ in range(args.starts):
        tmux = Tmux(BASH, environment("tm$ "))
        came = tmux.wait_for(b"tm$")
        tm.append((came - tmux.started) * 1000)
        tmux.close()
    print(f"start-up to the first prompt through tmux: {statistics.median(tm):.1f} ms")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dizerod", default="build/bin/dizerod")
    parser.add_argument("--baseline", help="another dizerod whose echo is measured beside")
    parser.add_argument("--rounds", type=int, default=40)
    parser.add_argument("--echoes", type=int, default=300)
    parser.add_argument("--idle", type=float, default=30.0)
    parser.add_argument("--starts", type=int, default=10)
    parser.add_argument("--only", default="hot,echo,idle,input,start")
    parser.add_argument("--memory", action="store_true", default=True)
    args = parser.parse_args()
    benches = {"hot": bench_hot_key, "echo": bench_echo, "idle": bench_idle, "input": bench_input,
               "start": bench_start}
    try:
        for name in args.only.split(","):
            benches[name](args)
            sys.stdout.flush()
    finally:
        shutil.rmtree(RUNTIME_DIR, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
