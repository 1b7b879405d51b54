#!/usr/bin/env bash
# Installs what building and testing KDL needs, when it is missing.
# As root the Debian packages are installed with apt-get; otherwise their names are printed.
# Extra package names may be given as arguments; --fuzz adds what the fuzz targets need,
# --bench the peer tools that the benchmarks compare with.
set -euo pipefail
args=()
for a in "$@"; do
  case "$a" in
    --fuzz) args+=(clang libclang-rt-14-dev) ;;
    --bench) args+=(xmltv-util libxml2-utils linux-perf time) ;;  # peer tools the benchmarks time against
    *) args+=("$a") ;;
  esac
done
set -- "${args[@]+"${args[@]}"}"
need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# libxml2-dev: the XMLTV reader; calcurse, khal, python3-icalendar: the calendar clients that
# the export is imported into by the tests; clang-format: the format check; util-linux: setpriv,
# which the tests use to run a step as another user; strace: the system calls of a rewrite;
# groff-base: the manual page set as text in KDL.DOC; binutils: readelf, which checks what the
# program links; debhelper, dpkg-dev, build-essential, zlib1g-dev, lintian and man-db: the
# Debian package that a test builds (with debian/control's Build-Depends), checks and reads;
# tzdata: the zones that the import turns times into.
for p in g++ cmake make pkg-config libncurses-dev libgtest-dev libgmock-dev tmux python3 \
  libxml2-dev calcurse khal python3-icalendar clang-format util-linux strace groff-base binutils \
  debhelper dpkg-dev build-essential zlib1g-dev lintian man-db \
  tzdata "$@"; do
  have_pkg "$p" || need+=("$p")
done
[ ${#need[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${need[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
else
  echo "KDL needs these Debian packages: ${need[*]}" >&2
  echo "Install them with: sudo apt-get install ${need[*]}" >&2
  exit 1
fi
