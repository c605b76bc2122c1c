#!/usr/bin/env bash
# The game as users install it, run away from the source tree.
#   installed_test.sh prefix BUILD_DIR                  cmake --install of BUILD_DIR into a scratch usr/
#   installed_test.sh package [--skip-unbuilt] DEB_DIR  the newest dollroom_*.deb there, unpacked
# Both check the menu entry, its icons and the AppStream metadata (Debian's validators, no
# network) and run the installed program with its working folder and HOME in a scratch folder
# outside the source tree, which is hidden behind an empty folder where the system allows a mount
# namespace.
# "prefix" also checks the manual page and the message of a program with no assets beside it;
# "package" checks the package's dependencies and that the program holds no source path, then
# walks through every scene from the menu entry's Exec line. --skip-unbuilt: with no package,
# exit 77 (CTest's "skipped").
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
fail() {
  echo "installed_test: $*" >&2
  exit 1
}
for tool in desktop-file-validate appstreamcli dpkg; do
  command -v $tool >/dev/null || fail "$tool is missing (apt-get install desktop-file-utils appstream)"
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
mkdir -p "$root" "$scratch/home"
# What the runs need from the source tree, copied while it is at hand.
cp "$source_dir/tests/scripts/game/every_strip.script" "$source_dir/tests/app/data/quit.script" \
  "$scratch/"

# run PROGRAM ARGS...: runs it from the scratch home, the source tree hidden where that can be done.
run() {
  if unshare --mount --map-root-user true 2>/dev/null; then
    (cd "$scratch/home" && HOME="$scratch/home" unshare --mount --map-root-user \
      sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$source_dir" "$@")
  else
    echo "installed_test: no mount namespace here: the source tree stays, the run is outside it"
    (cd "$scratch/home" && HOME="$scratch/home" "$@")
  fi
}

# validate: the installed menu entry passes desktop-file-validate without so much as a hint, and
# the AppStream metadata appstreamcli's checks of the whole tree (its menu entry there too); sets
# $exec from the entry's Exec line.
validate() {
  local desktop=("$root"/usr/share/applications/*.desktop) said
  said=$(desktop-file-validate "${desktop[@]}" 2>&1) && [ -z "$said" ] ||
    fail "desktop-file-validate ${desktop[*]}: ${said:-failed}"
  appstreamcli validate-tree --strict --no-net "$root" || fail "appstreamcli validate-tree $root failed"
  exec=$(sed -n 's/^Exec=//p' "${desktop[@]}")
  [[ $exec != *%* && $exec != *" "* ]] || fail "Exec line \"$exec\": expected the program alone"
  # The entry's icon: the 48x48 that menus ask for and the SVG at least, each picture its size.
  local icon hicolor=$root/usr/share/icons/hicolor png size b
  icon=$(sed -n 's/^Icon=//p' "${desktop[@]}")
  [ -f "$hicolor/48x48/apps/$icon.png" ] && [ -f "$hicolor/scalable/apps/$icon.svg" ] ||
    fail "no 48x48 or scalable icon \"$icon\" in $hicolor"
  for png in "$hicolor"/*x*/apps/"$icon".png; do
    size=${png#"$hicolor"/}
    size=${size%%/*}
    read -ra b < <(od -An -tu1 -j16 -N8 "$png") # the PNG header's width and height
    [ "$((b[2] * 256 + b[3]))x$((b[6] * 256 + b[7]))" = "$size" ] || fail "$png is not $size"
  done
}

mode=${1:-}
case $mode in
  prefix)
    [ $# -eq 2 ] || fail "usage: installed_test.sh prefix BUILD_DIR"
    cmake --install "$2" --prefix "$root/usr" >/dev/null
    validate
    program=$root/usr/games/dollroom
    [ "$exec" = "$program" ] || fail "Exec line \"$exec\": expected $program"
    # The manual page is made from --help: every option is on it.
    page=$(zcat "$root/usr/share/man/man6/dollroom.6.gz")
    [[ $page == *".TH DOLLROOM 6 "* ]] || fail "dollroom.6.gz has no .TH DOLLROOM 6 line"
    for option in $("$program" --help | sed -n 's/^  \(-[-a-z]*\).*/\1/p'); do
      [[ $page == *"\\fB${option//-/\\-}\\fR"* ]] || fail "the manual page lacks $option"
    done
    run "$program" --headless --script ../quit.script || fail "the installed program failed to start"
    # A program with no assets beside it names the places it looked in.
    mkdir -p "$scratch/lone/games"
    cp "$program" "$scratch/lone/games/"
    status=0
    lone=$scratch/lone
    run "$lone/games/dollroom" --headless --script ../quit.script 2>"$scratch/lone.err" || status=$?
    says="looked in $lone/share/games/dollroom, $lone/games/assets (set it with --assets DIR)"
    if [ $status -ne 2 ] || ! grep -qF "$says" "$scratch/lone.err"; then
      cat "$scratch/lone.err" >&2
      fail "a program without assets: expected exit 2 and \"$says\", got exit $status"
    fi
    ;;
  package)
    skip=false
    if [ "${2:-}" = "--skip-unbuilt" ]; then
      skip=true
      shift
    fi
    [ $# -eq 2 ] || fail "usage: installed_test.sh package [--skip-unbuilt] DEB_DIR"
    deb=$(ls -t "$2"/dollroom_*.deb 2>/dev/null | head -n 1 || true)
    if [ -z "$deb" ]; then
      $skip && echo "installed_test: no package in $2 (./play --package makes it)" && exit 77
      fail "no dollroom_*.deb in $2"
    fi
    echo "installed_test: $deb"
    # The dependencies are worked out from the linked libraries (dpkg-shlibdeps).
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libstdc++6; do
      [[ $depends == *"$library "* ]] || fail "Depends: \"$depends\" lacks $library"
    done
    dpkg -x "$deb" "$scratch/unpacked"
    mv "$scratch/unpacked"/* "$root/" # elsewhere than where it was unpacked
    validate
    [ "$exec" = /usr/games/dollroom ] || fail "Exec line \"$exec\": expected /usr/games/dollroom"
    program=$root$exec
    [ -x "$program" ] || fail "the Exec line's $exec is not in the package"
    ! grep -qF "$source_dir" "$program" || fail "$exec holds the source path $source_dir"
    run "$program" --headless --script ../every_strip.script ||
      fail "the walk through every scene failed (log above)"
    ;;
  *) fail "usage: installed_test.sh prefix BUILD_DIR | package [--skip-unbuilt] DEB_DIR" ;;
esac
echo "installed_test: $mode ok"
