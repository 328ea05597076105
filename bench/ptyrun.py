"""Runs a full-screen program in a pseudo-terminal and measures it.

Shared by the bench scripts: counts the bytes a key makes a program write,
times how long it takes until a text shows up, and reads the peak memory of
the program.  Settling is judged by a quiet spell on the terminal, which is
fine for a bench and the reason this is not a test.
"""
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import termios
import time

# Named keys and the terminfo capability each sends under the TERM in use.
CAPS = {"Down": "kcud1", "Up": "kcuu1", "Right": "kcuf1", "Left": "kcub1", "Home": "khome",
        "End": "kend", "PgDn": "knp", "PgUp": "kpp"}
PLAIN = {"Escape": b"\x1b", "Return": b"\r", "Space": b" ", "Tab": b"\t"}


def key_bytes(name, term):
    if name in PLAIN:
        return PLAIN[name]
    if name in CAPS:
        out = subprocess.run(["tput", "-T", term, CAPS[name]], capture_output=True)
        if out.returncode == 0 and out.stdout:
            return out.stdout
    return name.encode() if isinstance(name, str) else name


class Pty:
    def __init__(self, argv, rows=25, cols=80, env=None, cwd=None, term="xterm"):
        e = dict(os.environ if env is None else env)
        e["TERM"] = term
        self.term = term
        e.setdefault("LANG", "C.UTF-8")
        self.start = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            if cwd:
                os.chdir(cwd)
            os.execvpe(argv[0], argv, e)
        self.pid, self.fd = pid, fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        os.kill(pid, signal.SIGWINCH)
        self.out = bytearray()

    def read(self, timeout):
        r, _, _ = select.select([self.fd], [], [], timeout)
        if not r:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        if not data:
            return False
        self.out += data
        # Answer the cursor-position query some programs send at start.
        if b"\x1b[6n" in data:
            os.write(self.fd, b"\x1b[1;1R")
        return True

    def settle(self, quiet=0.4, limit=120.0):
        """Reads until nothing came for `quiet` seconds."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if not self.read(quiet):
                return
        raise TimeoutError("no quiet spell")

    def wait_for(self, text, limit=600.0):
        """Seconds from now until `text` shows in the output."""
        t0 = time.monotonic()
        start = len(self.out)
        while text not in self.out[max(0, start - len(text)):]:
            if time.monotonic() - t0 > limit:
                raise TimeoutError(text)
            self.read(0.05)
        return time.monotonic() - t0

    def send(self, key):
        os.write(self.fd, key if isinstance(key, bytes) else key_bytes(key, self.term))

    def output_for(self, key, quiet=0.4):
        """What one key makes the program write."""
        self.settle(quiet)
        before = len(self.out)
        self.send(key)
        self.settle(quiet)
        return bytes(self.out[before:])

    def peak_kib(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return -1

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)
