#!/usr/bin/env bash
# What a desktop reads of an installed Quillmar: installs the build into a
# temporary prefix and checks the desktop entry, the AppStream metadata, the
# drawing file type, the thumbnailer (on a drawing, a damaged file and one
# that never ends), the manual pages and the bash completion.
# Usage: desktop_install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export QUILLMAR_CONFIG_DIR=$work/config
prefix=$work/prefix
id=org.quillmar.Quillmar
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
cli=$prefix/bin/quillmar-cli

# The desktop entry and the metadata pass the freedesktop validators.
if [ -f "$share/applications/$id.desktop" ]; then
  desktop-file-validate "$share/applications/$id.desktop" && ok "desktop entry" || fail "desktop entry"
fi
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >/dev/null && ok "metainfo" || fail "metainfo"
for size in 48x48 256x256; do
  [ -f "$share/icons/hicolor/$size/apps/$id.png" ] && ok "icon $size" || fail "icon $size missing"
done

# The drawing file type, with the system's types behind it (so that SVG
# stays what it is).
update-mime-database "$share/mime"
echo '<svg xmlns="http://www.w3.org/2000/svg"/>' > "$work/plain.svg"
cat > "$work/plate.qms" <<SCRIPT
view -32 -32 32 32
tool "Diagonal Straight Line"
snap xy
input x -20
input y 0
apply
input x 20
input y 10
apply
escape
save $work/plate.qmd
SCRIPT
"$cli" script "$work/plate.qms" >/dev/null
cp "$work/plate.qmd" "$work/older.cad"
filetype() {
  XDG_CURRENT_DESKTOP=GNOME XDG_DATA_DIRS="$share:/usr/local/share:/usr/share" XDG_DATA_HOME="$work/nodata" \
    xdg-mime query filetype "$1"
}
for f in plate.qmd older.cad plain.svg; do
  want=application/x-quillmar-drawing
  [ "$f" = plain.svg ] && want=image/svg+xml
  got=$(filetype "$work/$f")
  [ "$got" = "$want" ] && ok "$f is $got" || fail "$f is $got, not $want"
done

# The thumbnailer's own command line, as a file manager fills it in.
exec_line=$(sed -n 's/^Exec=//p' "$share/thumbnailers/$id.thumbnailer")
thumbnail() {  # thumbnail IN OUT: exit status of the thumbnailer
  local line=${exec_line//%i/$1}
  line=${line//%o/$2}
  line=${line//%s/256}
  line=${line/quillmar-cli/$cli}
  eval "$line" >/dev/null 2>&1
}
if thumbnail "$work/plate.qmd" "$work/thumb.png" && [ "$(file -b "$work/thumb.png" | grep -o '256 x 256')" = "256 x 256" ]; then
  ok "thumbnail 256 x 256"
else
  fail "no 256 x 256 thumbnail of a drawing"
fi
head -c 100 "$work/plate.qmd" > "$work/damaged.qmd"
if thumbnail "$work/damaged.qmd" "$work/damaged.png"; then fail "a damaged file gave a thumbnail"
elif [ -e "$work/damaged.png" ]; then fail "a damaged file left a picture"
else ok "damaged file: exit 1, no picture"; fi
# A pipe that never ends is not a drawing file.
mkfifo "$work/endless.qmd"
sleep 60 > "$work/endless.qmd" &
if thumbnail "$work/endless.qmd" "$work/endless.png"; then fail "a pipe gave a thumbnail"
elif [ -e "$work/endless.png" ]; then fail "a pipe left a picture"
else ok "pipe: exit 1, no picture"; fi
# A drawing that takes longer than the limit: 200,000 lines, with the
# thumbnailer's limit cut to 20 ms so that the check stays quick.
awk 'BEGIN { printf "IN;"; for (i = 0; i < 200000; i++)
  printf "PU%d,%d;PD%d,%d;", i % 4000, i % 3000, (i * 7) % 4000, (i * 13) % 3000 }' > "$work/long.plt"
"$cli" convert "$work/long.plt" "$work/long.qmd" >/dev/null
exec_line=${exec_line/--timeout 10/--timeout 0.02}
start=$(date +%s)
if thumbnail "$work/long.qmd" "$work/long.png"; then fail "the time limit did not end a long drawing"
elif [ -e "$work/long.png" ]; then fail "a timed-out run left a picture"
elif [ $(($(date +%s) - start)) -gt 5 ]; then fail "the 20 ms limit took over 5 s"
else ok "a drawing over the time limit: exit 1, no picture"; fi

# A drawing that needs more memory than the limit allows (a sanitizer build
# says it does not apply the limit, and draws).
if "$cli" render "$work/long.qmd" --png "$work/big.png" --max-memory 64 >/dev/null 2>"$work/memory.err"; then
  grep -q "not applied in a sanitizer build" "$work/memory.err" && ok "memory limit: not applied under the sanitizer" ||
    fail "a drawing over the memory limit gave a picture"
elif [ -e "$work/big.png" ]; then fail "a run over the memory limit left a picture"
elif grep -q "out of memory" "$work/memory.err"; then ok "a drawing over the memory limit: exit 1, no picture"
else fail "over the memory limit: $(cat "$work/memory.err")"; fi

# The manual pages render without warnings and list every verb; the
# completion offers every verb.
for page in quillmar.1 quillmar-cli.1; do
  warnings=$(groff -man -Tutf8 -ww -z "$share/man/man1/$page" 2>&1)
  [ -z "$warnings" ] && ok "$page renders" || fail "$page: $warnings"
done
manual=$(groff -man -Tutf8 "$share/man/man1/quillmar-cli.1" 2>/dev/null | sed 's/.\x08//g; s/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g' | tr -s ' ')
completion=$share/bash-completion/completions/quillmar-cli
verbs=$("$cli" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p; s/^  \([a-z][a-z-]*\)$/\1/p')
[ -n "$verbs" ] || fail "no verbs in --help"
for v in $verbs; do
  grep -q "quillmar-cli $v" <<<"$manual" || fail "verb $v missing from the manual"
  grep -q "^    $v) " "$completion" || fail "verb $v missing from the completion"
done
ok "verbs in manual and completion: $(echo $verbs)"

# bash completes verbs, options and file names of the verb's kinds.
complete_line() {  # complete_line WORDS...: the candidates for the last word
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); cd "$DIR"; _quillmar_cli; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$completion" "$@"
}
export DIR=$work
[ "$(complete_line quillmar-cli ren)" = render ] && ok "completes a verb" || fail "verb completion"
grep -qx -- --background <<<"$(complete_line quillmar-cli render --ba)" && ok "completes an option" || fail "option completion"
files=$(complete_line quillmar-cli info "")
grep -qx plate.qmd <<<"$files" && ! grep -qx plain.svg <<<"$files" && ok "completes drawings only" ||
  fail "file completion for info: $files"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
