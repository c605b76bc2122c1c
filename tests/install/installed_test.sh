#!/usr/bin/env bash
# The game as users install it, run away from the source tree.
#   installed_test.sh prefix BUILD_DIR                  cmake --install of BUILD_DIR into a scratch
#                                                       prefix whose path has a space, quotes and a $
#   installed_test.sh package [--skip-unbuilt] DEB_DIR  the newest dollroom_*.deb there, unpacked
# Both check the menu entry, its icons and the AppStream metadata (Debian's validators, no
# network) and run the installed program with its working folder and HOME in a scratch folder
# outside the source tree, which is hidden behind an empty folder where the system allows a mount
# namespace.
# "prefix" also launches the menu entry as a desktop does (gio launch), checks the manual page and
# the documents it names, the message of a program with no assets beside it, that a package build
# leaves the install's manifest alone, and that the uninstall takes away exactly what the install
# put there; "package" checks the package with lintian, its dependencies and that the program
# holds no source path, then walks through every scene from the menu entry's Exec line.
# --skip-unbuilt: with no package, exit 77 (CTest's "skipped").
source "$(dirname "$0")/common.sh"
for tool in desktop-file-validate appstreamcli dpkg gio lintian; do
  command -v $tool >/dev/null ||
    fail "$tool is missing (apt-get install desktop-file-utils appstream libglib2.0-bin lintian)"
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

# validate PREFIX: the installed menu entry passes desktop-file-validate without so much as a
# hint, and the AppStream metadata appstreamcli's checks of the whole tree (its menu entry there
# too); sets $desktop to the entry and $exec to its Exec line.
validate() {
  local entries=("$1"/share/applications/*.desktop) said
  desktop=${entries[0]}
  [ ${#entries[@]} -eq 1 ] && [ -f "$desktop" ] || fail "expected one menu entry in $1/share/applications"
  said=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$said" ] ||
    fail "desktop-file-validate $desktop: ${said:-failed}"
  appstreamcli validate-tree --strict --no-net "${1%/usr}" || fail "appstreamcli validate-tree ${1%/usr} failed"
  exec=$(sed -n 's/^Exec=//p' "$desktop")
  # The window is the entry's: the window walk checks the program's window class is this.
  [ "$(sed -n 's/^StartupWMClass=//p' "$desktop")" = "$(basename "$desktop" .desktop)" ] ||
    fail "$desktop: StartupWMClass is not the entry's own name"
  # The entry's icon: the 48x48 that menus ask for and the SVG at least, each picture its size.
  local icon hicolor=$1/share/icons/hicolor png size b
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -f "$hicolor/48x48/apps/$icon.png" ] && [ -f "$hicolor/scalable/apps/$icon.svg" ] ||
    fail "no 48x48 or scalable icon \"$icon\" in $hicolor"
  for png in "$hicolor"/*x*/apps/"$icon".png; do
    size=${png#"$hicolor"/}
    size=${size%%/*}
    read -ra b < <(od -An -tu1 -j16 -N8 "$png") # the PNG header's width and height
    [ "$((b[2] * 256 + b[3]))x$((b[6] * 256 + b[7]))" = "$size" ] || fail "$png is not $size"
  done
}

# launch ENTRY: starts the menu entry as a desktop's launcher does (gio launch parses its Exec
# line), with options for a short headless run added at the end of that line; waits for the
# program's end (it holds gio's output open) and checks it ran to the end (the --stats line
# comes last).
launch() {
  local entry=$scratch/launch/$(basename "$1") trace=$scratch/launch/trace.jsonl said
  mkdir -p "$scratch/launch"
  sed "s|^Exec=.*|& --headless --script $scratch/quit.script --stats --trace $trace|" "$1" >"$entry"
  said=$(run gio launch "$entry" 2>&1) || fail "gio launch $1 (Exec=$exec): $said"
  tail -n 1 "$trace" 2>/dev/null | grep -q '"event":"stats"' ||
    fail "gio launch $1 (Exec=$exec) did not run the program to its end: ${said:-no output}"
}

mode=${1:-}
case $mode in
  prefix)
    [ $# -eq 2 ] || fail "usage: installed_test.sh prefix BUILD_DIR"
    build=$2
    # A prefix a launcher must be told with quotes, beside a file and a folder that were there
    # before the install and stay after the uninstall.
    usr="$root/Doll's \"games\" \$HOME/usr"
    mkdir -p "$usr/share/doc/other" "$usr/share/man/man6"
    echo "not ours" >"$usr/share/doc/other/README"
    before=$(cd "$root" && find . | sort)
    cmake --install "$build" --prefix "$usr" >/dev/null
    validate "$usr"
    program=$usr/games/dollroom
    launch "$desktop"
    # The manual page is made from --help: every option is on it, and it is dated.
    page=$(zcat "$usr/share/man/man6/dollroom.6.gz")
    grep -qE '^\.TH DOLLROOM 6 "[0-9]{4}-[0-9]{2}-[0-9]{2}" ' <<<"$page" ||
      fail "dollroom.6.gz has no .TH DOLLROOM 6 \"YYYY-MM-DD\" line"
    for option in $("$program" --help | sed -n 's/^  \(-[-a-z]*\).*/\1/p'); do
      [[ $page == *"\\fB${option//-/\\-}\\fR"* ]] || fail "the manual page lacks $option"
    done
    # The documents it names are installed, and no path of the source tree is left in it.
    [[ $page != *docs/* ]] || fail "the manual page names a document of the source tree (docs/)"
    for doc in $(grep -oE '[A-Za-z0-9_\\-]+\.md' <<<"$page" | sort -u); do
      doc=${doc//\\-/-}
      [ -f "$usr/share/doc/dollroom/$doc" ] || fail "the manual page names $doc, not installed"
    done
    for doc in copyright changelog.gz; do
      [ -f "$usr/share/doc/dollroom/$doc" ] || fail "share/doc/dollroom/$doc is not installed"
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
    # A package build of the same build folder installs into a staging folder of its own and
    # keeps its manifest apart from this install's.
    cp "$build/install_manifest.txt" "$scratch/manifest"
    cpack --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 ||
      { cat "$scratch/cpack.log" >&2; fail "cpack of $build failed"; }
    cmp -s "$build/install_manifest.txt" "$scratch/manifest" ||
      fail "the package build overwrote $build/install_manifest.txt"
    # The uninstall leaves what was there before, and nothing else.
    cmake --build "$build" --target uninstall >/dev/null
    after=$(cd "$root" && find . | sort)
    [ "$after" = "$before" ] ||
      fail "after the uninstall, $root holds what it did not before:$(diff <(echo "$before") <(echo "$after"))"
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
    # Debian's checks of a package, every one: no error, no warning. The info tags that stay:
    #   spelling-error-in-binary  "theer": pieces of messages stored side by side in the
    #                             program's data ("over the", "er the limit of"), read as one word
    allowed='^I: dollroom: spelling-error-in-binary theer there '
    tags=$(lintian --pedantic --display-info --display-experimental "$deb" 2>/dev/null) ||
      [ -n "$tags" ] || fail "lintian $deb failed"
    bad=$(grep -E '^[A-Z]: ' <<<"$tags" | grep -vE "$allowed" || true)
    [ -z "$bad" ] || fail "lintian --pedantic $deb:"$'\n'"$bad"
    # The dependencies are worked out from the linked libraries (dpkg-shlibdeps).
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libstdc++6; do
      [[ $depends == *"$library "* ]] || fail "Depends: \"$depends\" lacks $library"
    done
    dpkg -x "$deb" "$scratch/unpacked"
    mv "$scratch/unpacked"/* "$root/" # elsewhere than where it was unpacked
    validate "$root/usr"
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
