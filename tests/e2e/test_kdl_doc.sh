#!/usr/bin/env bash
# KDL.DOC, the user's guide that the notice page names: made by the build from README.md and
# kdl.1, plain ASCII, every line ended by CR LF and at most 80 columns, holding the guide's
# sections and the manual page. README.md, kdl.1 and each subcommand's --help agree on what
# they all state (the exit statuses, the options).
set -u
bin=${1:?KDL binary}
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$(dirname "$bin")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/kdl-doc.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v groff >/dev/null || fail "groff is needed for KDL.DOC: install the Debian package groff-base"

python3 "$here/scripts/make_kdl_doc.py" "$here/README.md" "$here/kdl.1" "$dir/KDL.DOC" ||
  fail "KDL.DOC could not be made"
doc=$dir/KDL.DOC
[ -f "$build/KDL.DOC" ] || fail "the build made no KDL.DOC beside KDL"
cmp -s "$doc" "$build/KDL.DOC" || fail "the build's KDL.DOC is not made from the README and kdl.1 of now"

LC_ALL=C grep -q -P '[^\x00-\x7F]' "$doc" && fail "KDL.DOC holds bytes beyond ASCII"
LC_ALL=C grep -q -P '[\x00-\x08\x0B-\x0C\x0E-\x1F]' "$doc" && fail "KDL.DOC holds control characters"
[ "$(tail -c 2 "$doc" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "KDL.DOC does not end with CR LF"
[ "$(grep -c $'\r$' "$doc")" = "$(wc -l <"$doc")" ] || fail "a line of KDL.DOC lacks its CR"
long=$(tr -d '\r' <"$doc" | awk 'length($0) > 80 { print NR ": " length($0) }')
[ -z "$long" ] || fail "lines of more than 80 columns: $long"
text=$(tr -d '\r' <"$doc")
for part in "TRYING IT" "KEYS" "CALENDARS AND THE SCHEDULE BY MAIL" "EXIT STATUSES" \
  "THE MANUAL PAGE" "SYNOPSIS" "KDL export-ical [OPTION]..." "KDL schedule [OPTION]..."; do
  grep -qxF -- "$part" <<<"$text" || grep -qF -- "   $part" <<<"$text" ||
    fail "KDL.DOC lacks \"$part\""
done
grep -q "Syntax error(s) in data for" <<<"$text" || fail "KDL.DOC lacks the keys of the schedule's prompts"
grep -q "What it looks like\|WHAT IT LOOKS LIKE" <<<"$text" && fail "KDL.DOC holds the README's pictures section"

python3 "$here/scripts/make_kdl_doc.py" --check "$here/README.md" "$here/kdl.1" "$bin" ||
  fail "README.md, kdl.1 and --help disagree"
echo "PASS: KDL.DOC"
