# Shared helpers of the end-to-end tests: the real KDL binary in a tmux pane of 80x25, in a
# fresh temporary directory, on a tmux server of its own (so parallel tests never meet).
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$1"                    # the KDL binary; sets up the directory and the clean-up
#   e2e_start [TERM]                 # starts KDL (TERM defaults to xterm-256color)
#   e2e_wait_text "Welcome to"       # polls the pane until the text shows
#   e2e_keys Down Enter              # tmux key names; e2e_type sends literal text
#   e2e_paste "line one\nline two"  # a paste, bracketed when KDL asked for it (printf escapes)
#   e2e_row 6                        # one row of the pane, trailing blanks trimmed
#   e2e_cell 6 2                     # the colours of one cell: "fg=4 bg=7" (+ " bold" ...)
#   status=$(e2e_wait_exit)          # KDL's exit status once it has ended
#   e2e_pid, e2e_resize 100 30       # the process in the pane; a new size for the pane
#
# Every wait polls with a timeout (E2E_TIMEOUT seconds, 10 unless set); nothing sleeps for a
# fixed long time. A failure prints what was expected and the pane, and exits non-zero.

set -u

E2E_TIMEOUT=${E2E_TIMEOUT:-10}
E2E_POLL=0.05
E2E_STATUS_MARK="KDL exit status:"

# Character positions below count characters, not bytes.
export LC_ALL=C.UTF-8

e2e_tmux() { tmux -u -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
  if [ -n "${E2E_SOCKET:-}" ]; then e2e_tmux kill-server >/dev/null 2>&1 || true; fi
  if [ -n "${E2E_DIR:-}" ] && [ -d "$E2E_DIR" ]; then rm -rf "$E2E_DIR"; fi
  if [ -n "${E2E_META:-}" ] && [ -d "$E2E_META" ]; then rm -rf "$E2E_META"; fi
}

# e2e_init BINARY: checks the tools and the binary, makes the directory, sets the trap.
e2e_init() {
  E2E_BIN=${1:-}
  if [ -z "$E2E_BIN" ] || [ ! -x "$E2E_BIN" ]; then
    echo "FAIL: no KDL binary given (got '${E2E_BIN}')" >&2
    exit 1
  fi
  E2E_BIN=$(cd "$(dirname "$E2E_BIN")" && pwd)/$(basename "$E2E_BIN")
  if ! command -v tmux >/dev/null; then
    echo "FAIL: tmux is needed for the end-to-end tests" >&2
    exit 1
  fi
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kdl-e2e.XXXXXX")
  E2E_META=$(mktemp -d "${TMPDIR:-/tmp}/kdl-e2e-meta.XXXXXX")
  E2E_SOCKET_BASE="kdl-e2e-$$-$RANDOM"
  E2E_SOCKET="$E2E_SOCKET_BASE-0"
  E2E_STARTS=0
  E2E_SESSION=kdl
  trap e2e_cleanup EXIT
}

# e2e_start [TERM [NAME=VALUE ...]]: a new tmux server with one 80x25 pane running KDL in E2E_DIR,
# with TERM (xterm-256color unless given) and any further environment settings. When KDL ends,
# the pane prints its exit status (also kept in E2E_META/status, with the terminal modes found
# afterwards in E2E_META/stty) and stays open for inspection. E2E_ROWS and E2E_COLS change the
# size of the pane; KDL's standard error goes to E2E_STDERR when that is set; E2E_PREFIX is shell
# text run before KDL in the pane.
e2e_start() {
  local term=${1:-xterm-256color}
  [ $# -gt 0 ] && shift
  e2e_tmux kill-server >/dev/null 2>&1 || true
  # A server that is still going away refuses new clients: every start gets a socket of its own.
  E2E_STARTS=$((E2E_STARTS + 1))
  E2E_SOCKET="$E2E_SOCKET_BASE-$E2E_STARTS"
  rm -f "$E2E_META/status" "$E2E_META/stty" "$E2E_META/bells"
  local settings="" setting
  for setting in "TERM=$term" "$@"; do settings+=$(printf '%q ' "$setting"); done
  local redirect=""
  [ -n "${E2E_STDERR:-}" ] && redirect=$(printf '2>%q' "$E2E_STDERR")
  local command
  command=$(printf '%s cd %q && env %s %q %s; s=$?; stty -a > %q 2>&1; echo $s > %q; echo "%s $s"; exec sleep 3600' \
    "${E2E_PREFIX:-}" "$E2E_DIR" "$settings" "$E2E_BIN" "$redirect" "$E2E_META/stty" \
    "$E2E_META/status" "$E2E_STATUS_MARK")
  e2e_tmux new-session -d -s "$E2E_SESSION" -x "${E2E_COLS:-80}" -y "${E2E_ROWS:-25}" \
    "$command" \; set-option -g status off \; set-option -g remain-on-exit on \
    \; set-option -g bell-action any \; set-option -g monitor-bell on \
    \; set-hook -g alert-bell "run-shell 'echo >> $E2E_META/bells'" ||
    e2e_fail "tmux could not start a session"
}

# The process id of KDL in the pane (a child of the pane's shell).
e2e_pid() {
  local shell_pid
  shell_pid=$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_pid}') || return 1
  pgrep -P "$shell_pid" -x "$(basename "$E2E_BIN")" | head -1
}

# e2e_resize COLS ROWS: the pane gets a new size, as when the user resizes the terminal window.
e2e_resize() { e2e_tmux resize-window -t "$E2E_SESSION" -x "$1" -y "$2"; }

# The pane as plain text, one line per row.
e2e_capture() { e2e_tmux capture-pane -p -t "$E2E_SESSION"; }
# The pane with its colours as escape sequences, trailing blanks kept (their colours show).
e2e_capture_colors() { e2e_tmux capture-pane -p -e -N -t "$E2E_SESSION"; }

# e2e_row N: row N (from 1), trailing blanks trimmed.
e2e_row() { e2e_capture | sed -n "${1}p" | sed 's/[[:space:]]*$//'; }

e2e_fail() {
  {
    echo "FAIL: $*"
    echo "----- pane -----"
    e2e_capture 2>/dev/null | cat -n
    echo "----------------"
  } >&2
  exit 1
}

# e2e_wait DESCRIPTION COMMAND...: polls until COMMAND succeeds, or fails the test.
e2e_wait() {
  local what=$1
  shift
  local deadline=$((SECONDS + E2E_TIMEOUT))
  while ! "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then e2e_fail "timed out after ${E2E_TIMEOUT}s waiting for $what"; fi
    sleep "$E2E_POLL"
  done
}

# e2e_reader_waits PID: the process (a job started as `cmd <FIFO &`) waits in its open of the
# FIFO for a writer, so that a writer's non-blocking open finds a reader.
e2e_reader_waits() {
  local w
  w=$(cat "/proc/$1/wchan" 2>/dev/null) || return 1
  [ "$w" = wait_for_partner ] || [ "$w" = fifo_open ]
}

e2e_has_text() { e2e_capture | grep -qF -- "$1"; }
e2e_row_has() { e2e_row "$1" | grep -qF -- "$2"; }
e2e_row_is() { [ "$(e2e_row "$1")" = "$2" ]; }
e2e_cell_is() { [ "$(e2e_cell "$1" "$2")" = "$3" ]; }

# e2e_wait_text TEXT: waits until TEXT is somewhere on the pane.
e2e_wait_text() { e2e_wait "\"$1\" on the screen" e2e_has_text "$1"; }
# e2e_wait_row N TEXT: waits until row N contains TEXT.
e2e_wait_row() { e2e_wait "\"$2\" on row $1" e2e_row_has "$1" "$2"; }
# e2e_wait_cell ROW COL LOOK: waits until the cell shows LOOK (as e2e_cell prints it).
e2e_wait_cell() { e2e_wait "cell $1,$2 to be '$3' (it is '$(e2e_cell "$1" "$2")')" e2e_cell_is "$1" "$2" "$3"; }

# e2e_expect_row N TEXT: row N (trailing blanks trimmed) must be exactly TEXT.
e2e_expect_row() {
  local got
  got=$(e2e_row "$1")
  [ "$got" = "$2" ] || e2e_fail "row $1 is
  '$got'
expected
  '$2'"
}

# e2e_expect_cell ROW COL LOOK: the cell must show LOOK now.
e2e_expect_cell() {
  local got
  got=$(e2e_cell "$1" "$2")
  [ "$got" = "$3" ] || e2e_fail "cell $1,$2 looks '$got', expected '$3'"
}

# e2e_keys KEY...: tmux key names (Up, Down, Left, Right, Enter, Escape, Home, BSpace, F1 ...).
e2e_keys() { e2e_tmux send-keys -t "$E2E_SESSION" "$@"; }
# e2e_type TEXT: the characters of TEXT as typed.
e2e_type() { e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"; }

# e2e_paste TEXT [SEPARATOR]: TEXT (printf escapes) pasted as a terminal pastes it: tmux sends
# the paste markers around it when the program asked for bracketed paste, and each line feed of
# TEXT as SEPARATOR (a carriage return unless given, as terminals send a line end).
e2e_paste() {
  printf "$1" >"$E2E_META/paste"  # a file keeps the line feeds at the end
  e2e_tmux load-buffer -b kdl-paste "$E2E_META/paste" || e2e_fail "tmux could not keep the paste"
  e2e_tmux paste-buffer -p -d -b kdl-paste -s "${2:-$'\r'}" -t "$E2E_SESSION"
}

# e2e_layout COL TEXT [COL TEXT ...]: a row with each TEXT starting at its column, blanks between
# and trailing blanks trimmed, to compare with e2e_row.
e2e_layout() {
  local line="" col text
  while [ $# -ge 2 ]; do
    col=$1 text=$2
    shift 2
    while [ "${#line}" -lt $((col - 1)) ]; do line+=" "; done
    line+=$text
  done
  printf '%s' "$line" | sed 's/[[:space:]]*$//'
}

# e2e_cell ROW COL: the colours of one cell, from the escape sequences of the captured pane:
# "fg=F bg=B" with the terminal's colour numbers (0-15, d for the terminal's default) followed by
# " bold", " blink", " reverse" for the attributes that are on. tmux carries the attributes from
# one line to the next, so the capture is read from the top; the shifts in and out of the
# line-drawing set (SO, SI) take no cell.
e2e_cell() {
  local row=$1 col=$2
  local fg=d bg=d bold=0 blink=0 rev=0
  local lineno=0 line i len ch seq n k p
  local -a ps
  while IFS= read -r line; do
    lineno=$((lineno + 1))
    n=0 i=0 len=${#line}
    while [ "$i" -lt "$len" ]; do
      ch=${line:i:1}
      if [ "$ch" = $'\e' ] && [ "${line:i+1:1}" = "[" ]; then
        seq=${line:i+2}
        seq=${seq%%[A-Za-z]*}
        local final=${line:i+2+${#seq}:1}
        i=$((i + 3 + ${#seq}))
        [ "$final" = m ] || continue
        IFS=';' read -ra ps <<<"$seq"
        [ ${#ps[@]} -eq 0 ] && ps=(0)
        for ((k = 0; k < ${#ps[@]}; k++)); do
          p=${ps[k]:-0}
          case $p in
            0) fg=d bg=d bold=0 blink=0 rev=0 ;;
            1) bold=1 ;;
            5) blink=1 ;;
            7) rev=1 ;;
            22) bold=0 ;;
            25) blink=0 ;;
            27) rev=0 ;;
            3[0-7]) fg=$((p - 30)) ;;
            39) fg=d ;;
            4[0-7]) bg=$((p - 40)) ;;
            49) bg=d ;;
            9[0-7]) fg=$((p - 90 + 8)) ;;
            10[0-7]) bg=$((p - 100 + 8)) ;;
            38 | 48)
              if [ "${ps[k + 1]:-}" = 5 ]; then
                if [ "$p" = 38 ]; then fg=${ps[k + 2]:-d}; else bg=${ps[k + 2]:-d}; fi
                k=$((k + 2))
              fi
              ;;
          esac
        done
        continue
      fi
      if [ "$ch" = $'\016' ] || [ "$ch" = $'\017' ]; then  # SO and SI switch sets: no cell
        i=$((i + 1))
        continue
      fi
      n=$((n + 1))
      if [ "$lineno" -eq "$row" ] && [ "$n" -eq "$col" ]; then
        local look="fg=$fg bg=$bg"
        [ "$bold" = 1 ] && look+=" bold"
        [ "$blink" = 1 ] && look+=" blink"
        [ "$rev" = 1 ] && look+=" reverse"
        printf '%s\n' "$look"
        return 0
      fi
      i=$((i + 1))
    done
    [ "$lineno" -ge "$row" ] && break
  done < <(e2e_capture_colors)
  printf 'beyond the text of row %s\n' "$row"
}

# e2e_wait_exit: waits for KDL to end and prints its exit status.
# The status line is waited for on the pane too, since the pane may scroll when it is printed.
e2e_wait_exit() {
  e2e_wait "KDL to end" test -s "$E2E_META/status"
  local status
  status=$(cat "$E2E_META/status")
  e2e_wait "the exit status on the pane" e2e_has_text "$E2E_STATUS_MARK $status"
  echo "$status"
}

# The beeps heard so far in this pane (tmux counts the terminal bell; beeps that come within a
# few milliseconds of each other count once).
e2e_bells() { if [ -f "$E2E_META/bells" ]; then wc -l <"$E2E_META/bells" | tr -d ' '; else echo 0; fi; }
# e2e_wait_bells N: waits until N beeps have been heard.
e2e_wait_bells() { e2e_wait "beep number $1 (heard $(e2e_bells))" e2e_bells_reach "$1"; }
e2e_bells_reach() { [ "$(e2e_bells)" -ge "$1" ]; }

# From the start of KDL to its SETUP menu: past the notice page, a colour monitor.
e2e_to_menu() {
  e2e_wait_text "Press any key to continue."
  e2e_keys Space
  e2e_wait_text "enter M if you have a MONO monitor:"
  e2e_type C
  e2e_wait_row 25 "Use arrow keys to move between and within menus; press 'Return' to select."
}

# e2e_write_records FILE TITLE DATA [TITLE DATA ...]: a title file, each line ended by CR LF.
e2e_write_records() {
  local file=$1
  shift
  : >"$file"
  while [ $# -ge 2 ]; do
    printf '%s\r\n%s\r\n' "$1" "$2" >>"$file"
    shift 2
  done
}

# e2e_wait_gone TEXT: waits until TEXT is nowhere on the pane.
e2e_wait_gone() { e2e_wait "\"$1\" to go from the screen" e2e_lacks_text "$1"; }
e2e_lacks_text() { ! e2e_has_text "$1"; }
