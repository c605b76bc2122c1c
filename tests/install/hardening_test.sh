#!/usr/bin/env bash
# The hardening flags (cmake/hardening.cmake): an optimised build configured as a distribution
# does, its own flags in CXXFLAGS and LDFLAGS, compiles and links with dpkg-buildflags'
# hardening=+all first and the distribution's after them, so theirs win; BUILD_DIR, a debug or
# sanitizer build, has no _FORTIFY_SOURCE (it needs optimisation, and warns without).
# Usage: hardening_test.sh BUILD_DIR
source "$(dirname "$0")/common.sh"
[ $# -eq 1 ] || fail "usage: hardening_test.sh BUILD_DIR"
! grep -q -- '-D_FORTIFY_SOURCE' "$1/compile_commands.json" ||
  fail "$1 (a $(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$1/CMakeCache.txt") build) compiles with _FORTIFY_SOURCE"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
theirs_cxx="-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=1 -fno-stack-protector"
theirs_ld="-Wl,-z,lazy"
CXXFLAGS=$theirs_cxx LDFLAGS=$theirs_ld cmake -S "$source_dir" -B "$scratch" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DDOLLROOM_TESTS=OFF -DDOLLROOM_BENCH=OFF >"$scratch.log" 2>&1 ||
  { cat "$scratch.log" >&2; rm -f "$scratch.log"; fail "configuring a release build failed"; }
rm -f "$scratch.log"
ours_cxx=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS | grep -o -- '-D_FORTIFY_SOURCE=[0-9]')
# The program's own source: its compile line, then its link line.
compile=$(grep -A3 'build app/CMakeFiles/dollroom.dir/main.cpp.o:' "$scratch/build.ninja" | sed -n 's/^ *FLAGS = //p')
link=$(grep -A6 'build app/dollroom:' "$scratch/build.ninja" | sed -n 's/^ *LINK_FLAGS = //p')
for pair in "$compile|$ours_cxx|-D_FORTIFY_SOURCE=1" "$compile|-fstack-protector-strong|-fno-stack-protector" \
            "$link|-Wl,-z,now|-Wl,-z,lazy"; do
  IFS='|' read -r line ours theirs <<<"$pair"
  [[ $line == *" $ours "*" $theirs"* || $line == "$ours "*" $theirs"* ]] ||
    fail "expected $ours, then the distribution's $theirs, in: $line"
done
echo "hardening_test: ours first, the distribution's after; none in $1"
