#!/usr/bin/env bash
# Two builds of one commit make the same package, byte for byte: the release build's package
# (./check makes it in RELEASE_DIR) against a second one made here from a fresh build folder of
# the same settings elsewhere in build/, with only what the package needs (no benchmarks, no
# tests). The second build compiles the program again: about a minute on two cores.
# Usage: reproducible_test.sh [--skip-unbuilt] RELEASE_DIR
# --skip-unbuilt: with no package in RELEASE_DIR, exit 77 (CTest's "skipped").
source "$(dirname "$0")/common.sh"
skip=false
if [ "${1:-}" = "--skip-unbuilt" ]; then
  skip=true
  shift
fi
[ $# -eq 1 ] || fail "usage: reproducible_test.sh [--skip-unbuilt] RELEASE_DIR"
release=$1
first=$(ls -t "$release"/dollroom_*.deb 2>/dev/null | head -n 1 || true)
if [ -z "$first" ]; then
  $skip && echo "reproducible_test: no package in $release (./play --package makes it)" && exit 77
  fail "no dollroom_*.deb in $release"
fi
# A package of another commit would differ for that alone: its files bear the commit's time.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || true)}
if [ -n "$epoch" ]; then
  made=$(TZ=UTC dpkg-deb -c "$first" | awk 'NR == 1 {print $4, $5}')
  expected=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M')
  [ "$made" = "$expected" ] ||
    fail "$first bears the time $made, not the last commit's $expected: it is of another commit (./play --package makes it again)"
fi
second_dir=$source_dir/build/reproducible
rm -rf "$second_dir"
trap 'rm -rf "$second_dir"' EXIT
# The release build's own settings: the build type, the flags and the game's build settings.
settings=()
while IFS= read -r line; do
  settings+=("-D$line")
done < <(grep -E '^(CMAKE_BUILD_TYPE|CMAKE_CXX_COMPILER|CMAKE_CXX_FLAGS|CMAKE_EXE_LINKER_FLAGS|DOLLROOM_[A-Z_]+):[A-Z]+=' \
           "$release/CMakeCache.txt" | grep -vE '^DOLLROOM_(BENCH|TESTS|WEB_TESTS):')
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 4 ] || jobs=4
log=$second_dir.log
if ! { cmake -S "$source_dir" -B "$second_dir" -G Ninja "${settings[@]}" -DDOLLROOM_BENCH=OFF \
         -DDOLLROOM_TESTS=OFF && cmake --build "$second_dir" --target package -j "$jobs"; } >"$log" 2>&1; then
  cat "$log" >&2
  fail "the second build failed"
fi
second=$(ls "$second_dir"/dollroom_*.deb)
if ! cmp "$first" "$second"; then
  # Which members, and which files in them, differ.
  for deb in "$first" "$second"; do
    ar tv "$deb"
    dpkg-deb -c "$deb" | md5sum
  done
  mkdir -p "$second_dir/x1" "$second_dir/x2"
  dpkg-deb -R "$first" "$second_dir/x1"
  dpkg-deb -R "$second" "$second_dir/x2"
  diff -r "$second_dir/x1" "$second_dir/x2" || true
  fail "$first and $second differ (was $release built from this commit? ./check remakes it)"
fi
rm -f "$log"
echo "reproducible_test: $first and a second build's package are the same"
