#!/usr/bin/env bash
# Builds KDL and starts it on copies of the sample files in a scratch directory,
# so that trying the program never changes the samples.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target KDL kdl_doc >/dev/null
work="$here/run"
mkdir -p "$work"
for f in CURRFIL LIBFIL MONTH; do
  if [ -f "$here/samples/$f" ]; then cp "$here/samples/$f" "$work/$f"; fi
done
cp "$here/build/KDL.DOC" "$work/KDL.DOC"  # the user's guide that the notice page names
cd "$work"
exec "$here/build/KDL"
