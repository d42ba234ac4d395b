#!/usr/bin/env bash
# The examples of README.md and docs/script.md, run as a reader would run
# them: each must run without a message and save the drawing it describes
# (checked through `quillmar-cli info --json`), so the documents stay true.
# Usage: doc_examples.sh QUILLMAR_CLI SOURCE_DIR
set -euo pipefail
cli=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUILLMAR_CONFIG_DIR=$work/config
mkdir -p "$work/bin"
ln -s "$(realpath "$cli")" "$work/bin/quillmar-cli"
export PATH=$work/bin:$PATH
failures=0

# The indented block that follows the first line of FILE containing TEXT,
# without its indent.
block() {
  awk -v text="$2" '
    !found { if (index($0, text)) found = 1; next }
    /^    / { sub(/^    /, ""); print; seen = 1; next }
    /^$/ { if (seen) print; next }
    { if (seen) exit }
  ' "$1"
}

# The kinds of entity a drawing holds, counted: "circle=1 line=4".
kinds() {
  quillmar-cli info --json "$1" | grep -o '"kind": "[a-z]*"' | sed 's/.*: "\(.*\)"/\1/' | sort | uniq -c |
    awk '{ printf "%s%s=%s", sep, $2, $1; sep = " " }'
}

# check NAME DRAWING EXPECTED-KINDS: compares what the example saved.
check() {
  local got
  got=$(kinds "$2") || got="(unreadable)"
  if [ "$got" != "$3" ]; then
    echo "FAIL $1: the drawing holds $got, the text promises $3"
    failures=$((failures + 1))
  else
    echo "ok   $1: $got"
  fi
}

# run NAME DIR COMMAND...: runs an example in DIR; it must succeed silently
# on standard error.
run() {
  local name=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  if ! (cd "$dir" && "$@") >"$dir/out" 2>"$dir/err" || [ -s "$dir/err" ]; then
    echo "FAIL $name: the example does not run cleanly"
    cat "$dir/err"
    failures=$((failures + 1))
  fi
}

# README.md: a shell session that writes a script, runs it and shows the
# drawing — a rectangle (four lines) with a hole.
block "$src/README.md" "For example, a rectangle with a hole" >"$work/readme.sh"
grep -q 'quillmar-cli script' "$work/readme.sh" || { echo "FAIL README.md: example not found"; exit 1; }
run README.md "$work/readme" bash -e "$work/readme.sh"
check README.md "$work/readme/plate.qmd" "circle=1 line=4"

# README.md: that plate to DXF and back; the hole comes back as two half arcs.
block "$src/README.md" "Foreign files go through the format converter" >"$work/convert.sh"
grep -q 'quillmar-cli convert' "$work/convert.sh" || { echo "FAIL README.md convert: example not found"; exit 1; }
run "README.md convert" "$work/readme" bash -e "$work/convert.sh"
check "README.md convert" "$work/readme/again.qmd" "arc=2 line=4"

# docs/script.md: a plate (four lines) with two holes and a diagonal brace.
block "$src/docs/script.md" "## Example" >"$work/plate.qms"
grep -q '^save ' "$work/plate.qms" || { echo "FAIL docs/script.md: example not found"; exit 1; }
run docs/script.md "$work/script" quillmar-cli script "$work/plate.qms"
check docs/script.md "$work/script/plate.qmd" "circle=2 line=5"

# docs/script.md: one line turned into a ring of six.
block "$src/docs/script.md" "For example, a line and a circle turned" >"$work/ring.qms"
grep -q '^save ' "$work/ring.qms" || { echo "FAIL docs/script.md ring: example not found"; exit 1; }
run "docs/script.md ring" "$work/ring" quillmar-cli script "$work/ring.qms"
check "docs/script.md ring" "$work/ring/ring.qmd" "circle=6 line=6"

# docs/script.md: a rectangle stretched into a trapeze.
block "$src/docs/script.md" "For example, a rectangle stretched twice" >"$work/trapeze.qms"
grep -q '^save ' "$work/trapeze.qms" || { echo "FAIL docs/script.md trapeze: example not found"; exit 1; }
run "docs/script.md trapeze" "$work/trapeze" quillmar-cli script "$work/trapeze.qms"
check "docs/script.md trapeze" "$work/trapeze/trapeze.qmd" "line=4"

# docs/script.md: a plate with a border and the border's centre line.
block "$src/docs/script.md" "For example, a 100 × 50 plate with a 5-unit border" >"$work/border.qms"
grep -q '^save ' "$work/border.qms" || { echo "FAIL docs/script.md border: example not found"; exit 1; }
run "docs/script.md border" "$work/border" quillmar-cli script "$work/border.qms"
check "docs/script.md border" "$work/border/border.qmd" "arc=8 line=12"

# docs/script.md: a 50 long ruler, ticks and band in one contour.
block "$src/docs/script.md" "For example, a 50 long ruler" >"$work/scale.qms"
grep -q '^save ' "$work/scale.qms" || { echo "FAIL docs/script.md ruler: example not found"; exit 1; }
run "docs/script.md ruler" "$work/scale" quillmar-cli script "$work/scale.qms"
check "docs/script.md ruler" "$work/scale/scale.qmd" "arc=51 line=155"

# docs/script.md: a rounded plate with a D-hole and four drills.
block "$src/docs/script.md" "For example, a plate with rounded corners" >"$work/holes.qms"
grep -q '^save ' "$work/holes.qms" || { echo "FAIL docs/script.md holes: example not found"; exit 1; }
run "docs/script.md holes" "$work/holes" quillmar-cli script "$work/holes.qms"
check "docs/script.md holes" "$work/holes/plate-holes.qmd" "arc=5 circle=4 line=7"

# docs/script.md: an L-corner closed by trim two and rounded by a blend.
block "$src/docs/script.md" "For example, an L-corner closed by trim two" >"$work/corner.qms"
grep -q '^save ' "$work/corner.qms" || { echo "FAIL docs/script.md corner: example not found"; exit 1; }
run "docs/script.md corner" "$work/corner" quillmar-cli script "$work/corner.qms"
check "docs/script.md corner" "$work/corner/corner.qmd" "arc=1 line=2"

exit $((failures > 0))
