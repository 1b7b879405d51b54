#!/usr/bin/env bash
# The terminal is left as it was found: every mode that KDL turns on in the terminal (keypad
# transmit, the alternate screen, the hidden cursor, bracketed paste, xterm's meta-sends-escape)
# is turned off or put back again at the end, after a Quit, after SIGTERM and after a crash;
# meta-sends-escape is saved before it is set and restored from the saved setting, so a user who
# had it on keeps it. KDL never turns on xterm's eight-bit meta mode (smm), which would make
# Alt+letter type accented letters while it runs and in the shell after it. The bytes KDL sends
# are read on a pseudo-terminal with TERM=xterm-256color.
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
# The modes KDL asks of the terminal itself: (name, saved by, set by, put back by).
MODES = [("bracketed paste", None, b"\x1b[?2004h", b"\x1b[?2004l"),
         ("meta sends escape", b"\x1b[?1036s", b"\x1b[?1036h", b"\x1b[?1036r")]
EXPECTED = {"Quit": 0, "SIGTERM": 143, "a crash": -signal.SIGSEGV}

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
    elif ending == "SIGTERM":
        os.kill(pid, signal.SIGTERM)
    else:
        os.kill(pid, signal.SIGSEGV)
    while pump(1.0) not in (None, b""):
        pass
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    expected = EXPECTED[ending]
    if os.waitstatus_to_exitcode(status) != expected:
        sys.exit(f"FAIL: {ending}: exit status {os.waitstatus_to_exitcode(status)}")
    return bytes(out)

for ending in EXPECTED:
    out = run(ending)
    for name, save, on, off in MODES:
        if on not in out:
            sys.exit(f"FAIL: {ending}: {name} was never turned on ({on!r})")
        if save and (save not in out or out.find(save) > out.find(on)):
            sys.exit(f"FAIL: {ending}: {name} was set ({on!r}) before the user's setting was saved ({save!r})")
        if off not in out or out.rfind(off) < out.rfind(on):
            sys.exit(f"FAIL: {ending}: {name} ({on!r}) is not put back ({off!r}) at the end")
    if cap("smm") and cap("smm") in out:
        sys.exit(f"FAIL: {ending}: KDL turned on the eight-bit meta mode (smm {cap('smm')!r})")
    for on, off in PAIRS:
        if not cap(on) or cap(on) not in out:
            continue
        if cap(off) not in out or out.rfind(cap(off)) < out.rfind(cap(on)):
            sys.exit(f"FAIL: {ending}: {on} {cap(on)!r} is not followed by {off} {cap(off)!r}")
print("PASS: terminal modes")
PY
