#!/usr/bin/env bash
# Generates the game's sound effects and music loop with sox alone.
#
# Requires (Debian packages): sox, libsox-fmt-base (WAV and Ogg Vorbis
# writing; libsox-fmt-all also works). Output is the same on every run:
# sox runs in repeatable mode (-R) without dither (-D).
#
# Usage: assets/tools/make_sounds.sh [OUTDIR]   (default: assets/sounds)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/../sounds}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if ! sox -h 2>/dev/null | grep -q 'vorbis'; then
    echo "sox cannot write Ogg Vorbis: apt-get install libsox-fmt-base (or libsox-fmt-all)" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

RATE=44100
SOX=(sox -R -D -V1)
WAV=(-r "$RATE" -c 1 -b 16 -e signed-integer)

# ---------------------------------------------------------------- effects
# click: a soft, short downward blip (80 ms)
"${SOX[@]}" -n "${WAV[@]}" "$out/click.wav" \
    synth 0.08 sine 1500-520 sine 3000-1040 remix 1v0.85,2v0.15 \
    fade q 0.002 0.08 0.065 gain -n -6

# pop: a bubbly upward pop for the Play button (150 ms)
"${SOX[@]}" -n "${WAV[@]}" "$out/pop.wav" \
    synth 0.15 sine 220-950 sine 440-1900 remix 1v0.8,2v0.2 \
    tremolo 40 30 fade h 0.004 0.15 0.11 gain -n -4

# chime: three rising bell notes, C6 E6 G6 (0.7 s)
"${SOX[@]}" -n -r "$RATE" -c 6 -b 16 "$work/chime6.wav" \
    synth 0.4 sine %15 sine %19 sine %22 sine %27 sine %31 sine %34 \
    fade l 0.004 0.4 0.39 delay 0 0.15 0.3 0 0.15 0.3
"${SOX[@]}" "$work/chime6.wav" "${WAV[@]}" "$out/chime.wav" \
    remix 1v0.8,2v0.8,3v0.8,4v0.2,5v0.2,6v0.2 gain -n -5

# select: a sparkly two-note "ta-da", E6 then B6 with a shimmer (0.3 s)
"${SOX[@]}" -n -r "$RATE" -c 4 -b 16 "$work/select4.wav" \
    synth 0.2 sine %19 sine %26 sine %31 sine %38 \
    fade l 0.003 0.2 0.19 delay 0 0.1 0 0.1
"${SOX[@]}" "$work/select4.wav" "${WAV[@]}" "$work/select_notes.wav" \
    remix 1v0.8,2v0.8,3v0.25,4v0.25
"${SOX[@]}" -n "${WAV[@]}" "$work/select_shimmer.wav" \
    synth 0.3 sine 3500-5200 tremolo 28 90 fade q 0.02 0.3 0.25 vol 0.12
"${SOX[@]}" -m "$work/select_notes.wav" "$work/select_shimmer.wav" \
    "${WAV[@]}" "$out/select.wav" trim 0 0.3 gain -n -5

# --------------------------------------------- answers of the room's things
# pick_up: a soft upward bloop when a finger takes an item (120 ms)
"${SOX[@]}" -n "${WAV[@]}" "$out/pick_up.wav" \
    synth 0.12 sine 420-760 sine 840-1520 remix 1v0.85,2v0.15 \
    fade q 0.006 0.12 0.07 gain -n -13

# drop: a soft low thud when it is let go (140 ms)
"${SOX[@]}" -n "${WAV[@]}" "$out/drop.wav" \
    synth 0.14 sine 340-150 sine 170-75 remix 1v0.7,2v0.3 \
    fade q 0.004 0.14 0.11 gain -n -12

# no: a muted, low "uh-uh", two falling notes, E4 then C4 (0.36 s)
"${SOX[@]}" -n -r "$RATE" -c 2 -b 16 "$work/no2.wav" \
    synth 0.16 triangle %-5 triangle %-9 fade q 0.01 0.16 0.08 delay 0 0.2
"${SOX[@]}" "$work/no2.wav" "${WAV[@]}" "$out/no.wav" \
    remix 1v0.8,2v0.8 lowpass 900 trim 0 0.36 gain -n -15

# squeak: a rubber duck, up and down with a buzz (0.26 s)
"${SOX[@]}" -n "${WAV[@]}" "$work/squeak_up.wav" synth 0.13 square 950-1500
"${SOX[@]}" -n "${WAV[@]}" "$work/squeak_down.wav" synth 0.13 square 1500-1050
"${SOX[@]}" "$work/squeak_up.wav" "$work/squeak_down.wav" "${WAV[@]}" "$out/squeak.wav" \
    lowpass 2600 tremolo 45 35 fade q 0.005 0.26 0.06 gain -n -9

# tick: a clock's tick-tock, two wooden clicks (0.5 s)
"${SOX[@]}" -n -r "$RATE" -c 2 -b 16 "$work/tick2.wav" \
    synth 0.03 sine 2400 sine 1800 fade q 0.001 0.03 0.025 delay 0 0.25 pad 0 0.2
"${SOX[@]}" "$work/tick2.wav" "${WAV[@]}" "$out/tick.wav" \
    remix 1v0.9,2v0.7 trim 0 0.5 gain -n -8

# switch: a lamp's click, then a warm glow of notes, C5 E5 G5 (0.5 s)
"${SOX[@]}" -n "${WAV[@]}" "$work/switch_click.wav" \
    synth 0.02 square 3000 fade q 0.001 0.02 0.015 vol 0.5 pad 0 0.48
"${SOX[@]}" -n -r "$RATE" -c 3 -b 16 "$work/switch3.wav" \
    synth 0.4 sine %3 sine %7 sine %10 fade q 0.05 0.4 0.3 delay 0.04 0.08 0.12
"${SOX[@]}" "$work/switch3.wav" "${WAV[@]}" "$work/switch_notes.wav" remix 1v0.5,2v0.5,3v0.5 trim 0 0.5
"${SOX[@]}" -m "$work/switch_click.wav" "$work/switch_notes.wav" "${WAV[@]}" "$out/switch.wav" \
    gain -n -9

# whirr: a globe spinning, a fluttering rise and fall (0.6 s)
"${SOX[@]}" -n "${WAV[@]}" "$out/whirr.wav" \
    synth 0.6 sine 220-520 tremolo 18 80 fade q 0.08 0.6 0.3 gain -n -10

# whistle: a small teapot's whistle (0.5 s)
"${SOX[@]}" -n "${WAV[@]}" "$out/whistle.wav" \
    synth 0.5 sine 1700-2100 tremolo 9 30 fade q 0.06 0.5 0.2 gain -n -13

# boing: the doll's happy bounce (0.4 s)
"${SOX[@]}" -n "${WAV[@]}" "$out/boing.wav" \
    synth 0.4 sine 160-560 tremolo 14 45 fade q 0.005 0.4 0.25 gain -n -8

# ------------------------------------------------------------ music loop
# 120 beats per minute, 8 bars of 4/4 = exactly 16 s. Every note fades out
# inside its own length, so the end joins the start without a seam.
BEAT=0.5
# seconds for a length in beats
secs() { awk -v b="$1" -v t="$BEAT" 'BEGIN { printf "%.4f", b * t }'; }

# voice NAME WAVE "midi:beats ..." ; midi "r" is a rest. Writes $work/NAME.wav
voice() {
    local name=$1 wave=$2 notes=$3 i=0 n b d list=()
    for nb in $notes; do
        n=${nb%%:*}; b=${nb##*:}; d=$(secs "$b")
        i=$((i + 1))
        local f
        f=$(printf '%s/%s_%03d.wav' "$work" "$name" "$i")
        if [[ $n == r ]]; then
            "${SOX[@]}" -n "${WAV[@]}" "$f" trim 0 "$d"
        else
            local rel
            rel=$(awk -v d="$d" 'BEGIN { printf "%.4f", d * 0.75 }')
            "${SOX[@]}" -n "${WAV[@]}" "$f" \
                synth "$d" "$wave" "%$((n - 69))" fade q 0.012 "$d" "$rel"
        fi
        list+=("$f")
    done
    "${SOX[@]}" "${list[@]}" "$work/$name.wav"
}

# melody, C major (MIDI numbers: C5=72)
voice melody triangle "
76:.5 79:.5 84:1 83:.5 81:.5 79:1
74:.5 79:.5 83:1 81:.5 79:.5 74:1
72:.5 76:.5 81:1 79:.5 76:.5 72:1
77:.5 81:.5 84:1 81:1 79:1
76:.5 77:.5 79:1 76:.5 79:.5 84:1
81:.5 79:.5 77:1 81:.5 79:.5 77:1
74:.5 76:.5 77:1 81:1 77:1
79:1.5 77:.5 76:1 74:1"

# bouncy bass, root and fifth on each beat: C G Am F C F Dm G
voice bass sine "
48:1 55:1 48:1 55:1
43:1 50:1 43:1 50:1
45:1 52:1 45:1 52:1
41:1 48:1 41:1 48:1
48:1 55:1 48:1 55:1
41:1 48:1 41:1 48:1
50:1 45:1 50:1 45:1
43:1 50:1 43:1 50:1"

# soft chord pad, one chord per bar
pad=()
i=0
for chord in "60 64 67" "59 62 67" "60 64 69" "60 65 69" \
             "60 64 67" "60 65 69" "62 65 69" "59 62 67"; do
    i=$((i + 1))
    set -- $chord
    f="$work/pad_$i.wav"
    "${SOX[@]}" -n -r "$RATE" -c 3 -b 16 "$work/pad3.wav" \
        synth 2 sine "%$(($1 - 69))" sine "%$(($2 - 69))" sine "%$(($3 - 69))" \
        fade q 0.3 2 0.6
    "${SOX[@]}" "$work/pad3.wav" "${WAV[@]}" "$f" remix -
    pad+=("$f")
done
"${SOX[@]}" "${pad[@]}" "$work/pad.wav"

"${SOX[@]}" -m -v 0.55 "$work/melody.wav" -v 0.5 "$work/bass.wav" -v 0.3 "$work/pad.wav" \
    "${WAV[@]}" "$work/music.wav" gain -n -12
"${SOX[@]}" "$work/music.wav" -C 3 "$out/music.ogg"

for f in click pop chime select pick_up drop no squeak tick switch whirr whistle boing; do
    printf '%-12s %ss\n' "$f.wav" "$(soxi -D "$out/$f.wav")"
done
printf '%-12s %ss\n' music.ogg "$(soxi -D "$out/music.ogg")"
