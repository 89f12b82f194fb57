#!/usr/bin/env bash
# The page's own files: its help leaves out only what the desktop window alone has (full
# screen, screenshots, settings.ini), and that help is the one packed; the page links its
# icon, a 32x32 PNG, and its manifest, whose icons are there; the program's files and
# the music file (the tracks, not packed) carry their content's hash in their names, the
# page and the service worker name them, and each compressed copy holds the file's bytes.
#   tests/web/page_files.sh NATIVE_DAT WEB_BUILD SITE
set -euo pipefail
native=$1/d/helpfile.txt
page=$2/page/helpfile.txt
site=$3
fail() { echo "FAIL: $*"; exit 1; }

for word in F11 Alt+Enter F12 settings.ini; do
  grep -q -- "$word" "$native" || fail "the desktop's help has no $word"
  ! grep -q -- "$word" "$page" || fail "the page's help names $word"
done
# Only lines left out, none changed or added.
added=$(diff "$native" "$page" | grep -c '^>' || true)
[ "$added" = 0 ] || fail "the page's help changes lines: $(diff "$native" "$page")"
removed=$(diff "$native" "$page" | grep -c '^<' || true)
[ "$removed" -ge 4 ] && [ "$removed" -le 8 ] || fail "the page's help leaves out $removed lines"
# The packed data holds the page's help (the keys page without its desktop lines).
data=$(ls "$site"/vantorel.*.data)
grep -q "P, Backspace pause" "$data" || fail "no help packed"
! grep -q "F12          screenshot" "$data" || fail "the desktop's help is packed"

for kind in js wasm data music; do
  f=$(ls "$site"/vantorel.*."$kind")
  name=$(basename "$f")
  [ "$name" = "vantorel.$(sha256sum "$f" | cut -c1-12).$kind" ] || fail "$name is not named by its content"
  grep -q "$name" "$site/index.html" || fail "index.html does not name $name"
  grep -q "$name" "$site/sw.js" || fail "the service worker does not keep $name"
done
# The music is not packed: the tracks follow one another in the music file, the title's
# first, each listed by the page with its place in the game's folder and its size.
music=$(ls "$site"/vantorel.*.music)
listed=$(grep -o "tracks: \[.*\] }" "$site/index.html")
at=0 tracks=0
for f in "$1/m/tovra_knarkloader_final.xm" $(ls "$1"/m/* | grep -v /tovra_knarkloader_final.xm); do
  name=$(basename "$f") size=$(stat -c %s "$f")
  ! grep -q -F "\"/vantorel/dat/m/$name\"" "$site"/vantorel.*.js || fail "$name is packed in the data"
  cmp -s -i "$at:0" -n "$size" "$music" "$f" || fail "$name is not at $at in the music file"
  [[ "$listed" == *"['dat/m/$name', $size]"* ]] || fail "index.html does not list $name of $size bytes"
  at=$((at + size)) tracks=$((tracks + 1))
done
[ "$tracks" -ge 10 ] && [ "$(stat -c %s "$music")" = "$at" ] || fail "the music file holds more than its $tracks tracks"
for f in index.html sw.js manifest.webmanifest "$(basename "$data")" "$(basename "$music")"; do
  brotli -d -c "$site/$f.br" | cmp -s - "$site/$f" || fail "$f.br does not hold $f"
  gzip -d -c "$site/$f.gz" | cmp -s - "$site/$f" || fail "$f.gz does not hold $f"
done
grep -q '<link rel="manifest" href="manifest.webmanifest">' "$site/index.html" || fail "index.html links no manifest"
node -e '
  const m = JSON.parse(require("fs").readFileSync(process.argv[1] + "/manifest.webmanifest"));
  const big = m.icons.filter((i) => parseInt(i.sizes) >= 144 && require("fs").existsSync(process.argv[1] + "/" + i.src));
  if (!m.name || !m.start_url || !big.length) { console.log("FAIL: the manifest names no large icon there is"); process.exit(1); }
' "$site"

grep -q '<link rel="icon" type="image/png" sizes="32x32" href="favicon.png">' "$site/index.html" ||
  fail "index.html links no icon"
# The PNG signature, then the header's width and height.
head=$(od -An -tx1 -N24 "$site/favicon.png" | tr -d ' \n')
[ "${head:0:16}" = 89504e470d0a1a0a ] && [ "${head:32:16}" = 0000002000000020 ] ||
  fail "favicon.png is no 32x32 PNG ($head)"
echo "page files: ok ($removed help lines left out, $tracks tracks in the music file)"
