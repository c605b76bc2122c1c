#!/usr/bin/env bash
# The source archive (cmake --build BUILD_DIR --target package_source) holds the files git
# tracks, every one and nothing else (no build output, no node_modules/, nothing not added), with
# the two commands executable; unpacked away from git, the tree configures as ./check does.
# Outside a git checkout there is no list to hold it to: exit 77 (CTest's "skipped").
# Usage: source_archive_test.sh BUILD_DIR
source "$(dirname "$0")/common.sh"
[ $# -eq 1 ] || fail "usage: source_archive_test.sh BUILD_DIR"
if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "source_archive_test: $source_dir is not a git checkout: no file list to compare with"
  exit 77
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cpack --config "$1/CPackSourceConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack of the source archive failed"; }
archive=$(ls "$scratch"/dollroom-*.tar.xz)
top=$(basename "$archive" .tar.xz)
tar -tJf "$archive" | grep -v '/$' | sed "s|^$top/||" | sort >"$scratch/archived"
(cd "$source_dir" && git -c core.quotepath=off ls-files | while IFS= read -r f; do
   if [ -e "$f" ] || [ -L "$f" ]; then echo "$f"; fi
 done) | sort >"$scratch/tracked"
diff "$scratch/tracked" "$scratch/archived" >"$scratch/diff" ||
  fail "$(basename "$archive") is not the tracked files (< missing, > not tracked):"$'\n'"$(cat "$scratch/diff")"
mkdir "$scratch/away"
tar -xJf "$archive" -C "$scratch/away"
tree=$scratch/away/$top
for command in play check; do
  [ -x "$tree/$command" ] || fail "$top/$command is not executable"
done
(cd "$tree" && cmake --preset asan >"$scratch/configure.log" 2>&1) ||
  { cat "$scratch/configure.log" >&2; fail "the unpacked archive does not configure (cmake --preset asan)"; }
echo "source_archive_test: $(wc -l <"$scratch/archived") files, as git tracks them"
