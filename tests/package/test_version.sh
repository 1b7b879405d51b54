#!/usr/bin/env bash
# The package's version is the program's: the upstream part of debian/changelog's newest
# entry ([EPOCH:]UPSTREAM-REVISION) is the version of the CMake project, which KDL --version
# shows.
#
#   test_version.sh SOURCE_DIR PROJECT_VERSION KDL
set -u
src=${1:?source directory}
project=${2:?the CMake project version}
bin=${3:?KDL binary}
fail() { echo "FAIL: $*" >&2; exit 1; }

first=$(head -n 1 "$src/debian/changelog") || fail "no debian/changelog"
version=$(sed -n 's/^kdl (\([^)]*\)) .*/\1/p' <<<"$first")
[ -n "$version" ] || fail "debian/changelog does not begin with a kdl entry: $first"
upstream=${version#*:}
case "$upstream" in
  *-*) upstream=${upstream%-*} ;;
  *) fail "debian/changelog's version $version has no Debian revision (a native package?)" ;;
esac
[ "$upstream" = "$project" ] ||
  fail "debian/changelog is at $version, CMakeLists.txt's project at $project: add a changelog entry ($project-1)"
shown=$("$bin" --version) || fail "KDL --version failed"
[ "$shown" = "KDL (Teleminder) $project" ] || fail "KDL --version says '$shown', the project is $project"
echo "PASS: debian/changelog $version, CMake project $project"
