#!/bin/bash
# Our R12 output passes ezdxf's audit with nothing to fix, and its
# coordinates match what was written, within 1e-4.
set -euo pipefail
cli="$1"
src="$2"
python=/usr/bin/python3
if ! "$python" -c "import ezdxf" 2>/dev/null; then
  echo "ezdxf is not installed for $python (Debian package python3-ezdxf)" >&2
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QUILLMAR_CONFIG_DIR="$tmp/config"
fixtures="$src/tests/exchange/fixtures/dxf"
"$cli" convert "$fixtures/held.dxf" "$tmp/plate.qmd" --units mm
"$cli" convert "$tmp/plate.qmd" "$tmp/plate.dxf"
"$cli" convert "$fixtures/curves.dxf" "$tmp/curves.dxf" --units mm
"$python" "$fixtures/audit.py" "$tmp/plate.dxf" "$tmp/curves.dxf"
# Names, colours and kinds as ezdxf reads them back.
"$python" - "$tmp/plate.dxf" <<'PY'
import sys
import ezdxf
import ezdxf.bbox
doc = ezdxf.readfile(sys.argv[1])
layers = {l.dxf.name: l.color for l in doc.layers}
assert layers.get("CUT") == 1 and layers.get("ENGRAVE") == 5 and layers.get("ENGRAVE colour 3") == 3, layers
kinds = {}
for e in doc.modelspace():
    kinds[e.dxftype()] = kinds.get(e.dxftype(), 0) + 1
assert set(kinds) <= {"LINE", "ARC", "CIRCLE", "POLYLINE"}, kinds
assert kinds.get("CIRCLE", 0) >= 2 and kinds.get("POLYLINE", 0) >= 1, kinds
closed = [p for p in doc.modelspace().query("POLYLINE") if p.is_closed]
assert closed, "no closed POLYLINE"
box = ezdxf.bbox.extents(doc.modelspace())
want = (0, -10, 230, 100)
got = (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y)
assert all(abs(a - b) < 1e-4 for a, b in zip(got, want)), got
print("plate.dxf:", kinds)
PY
