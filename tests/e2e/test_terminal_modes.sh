#!/usr/bin/env bash
# The terminal is left as it was found: every mode that KDL turns on in the terminal (keypad
# transmit, the alternate screen, the hidden cursor) is turned off again at the end, after a
# Quit and after SIGTERM, and KDL never turns on xterm's eight-bit meta mode (smm), which would
# make Alt+letter type accented letters while it runs and in the shell after it. The bytes KDL
# sends are read on a pseudo-terminal with TERM=xterm-256color.
set -u
bin=$(cd "$(dirname "${1:?KDL binary}")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v python3 >/dev/null || { echo "FAIL: python3 is needed (Debian package python3)" >&2; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/kdl-modes.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cp "$here/samples/CURRFIL" "$here/samples/LIBFIL" "$dir/"

python3 - "$bin" "$dir" <<'PY'
import curses, fcntl, os, pty, select, signal, struct, sys, termios, time

binary, workdir = sys.argv[1], sys.argv[2]
os.environ["TERM"] = "xterm-256color"
curses.setupterm("xterm-256color", sys.__stdout__.fileno() if sys.__stdout__.isatty() else -1)
cap = lambda name: curses.tigetstr(name) or b""
PAIRS = [("smm", "rmm"), ("smkx", "rmkx"), ("smcup", "rmcup"), ("civis", "cnorm")]

def run(ending):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(workdir)
        os.execve(binary, [binary], dict(os.environ, LC_ALL="C.UTF-8"))
    out = bytearray()
    def pump(timeout):
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            return b""
        try:
            data = os.read(fd, 65536)
        except OSError:
            return None
        out.extend(data)
        return data
    def wait(text):
        deadline = time.time() + 10
        while text.encode() not in out:
            if time.time() > deadline or pump(0.1) is None:
                sys.exit(f"FAIL: {ending}: no '{text}' from KDL: {bytes(out[-300:])!r}")
    wait("Press any key"); os.write(fd, b" ")
    wait("MONO"); os.write(fd, b"C")
    wait("arrow keys")
    if ending == "Quit":
        os.write(fd, b"\x1b[A"); time.sleep(0.2); os.write(fd, b"\r")
    else:
        os.kill(pid, signal.SIGTERM)
    while pump(1.0) not in (None, b""):
        pass
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    expected = 0 if ending == "Quit" else 143
    if os.waitstatus_to_exitcode(status) != expected:
        sys.exit(f"FAIL: {ending}: exit status {os.waitstatus_to_exitcode(status)}")
    return bytes(out)

for ending in ("Quit", "SIGTERM"):
    out = run(ending)
    if cap("smm") and cap("smm") in out:
        sys.exit(f"FAIL: {ending}: KDL turned on the eight-bit meta mode (smm {cap('smm')!r})")
    for on, off in PAIRS:
        if not cap(on) or cap(on) not in out:
            continue
        if cap(off) not in out or out.rfind(cap(off)) < out.rfind(cap(on)):
            sys.exit(f"FAIL: {ending}: {on} {cap(on)!r} is not followed by {off} {cap(off)!r}")
print("PASS: terminal modes")
PY
