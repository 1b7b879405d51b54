#!/usr/bin/env bash
# KDL killed with SIGKILL at random moments while Change title or data, Delete title, Clear file
# and Alphabetize file rewrite a large LIBFIL: the file is always whole, byte for byte its old
# or its new content. A short run of scripts/crash_kill.py (20 kills); `scripts/crash_kill.py KDL`
# makes the full hundred on a library of 50,000 titles.
set -u
kdl=${1:-}
if [ -z "$kdl" ] || [ ! -x "$kdl" ]; then
  echo "FAIL: no KDL binary given (got '$kdl')" >&2
  exit 1
fi
command -v python3 >/dev/null || { echo "FAIL: python3 is needed for the crash test" >&2; exit 1; }
exec python3 "$(dirname "$0")/../../scripts/crash_kill.py" "$kdl" --kills 20 --records 20000 \
  --workers 4
