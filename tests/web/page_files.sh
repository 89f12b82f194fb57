#!/usr/bin/env bash
# The page's own files: its help leaves out only what the desktop window alone has (full
# screen, screenshots, settings.ini), and that help is the one packed; the page links its
# icon, a 32x32 PNG.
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
grep -q "P, Backspace pause" "$site/vantorel.data" || fail "no help packed"
! grep -q "F12          screenshot" "$site/vantorel.data" || fail "the desktop's help is packed"

grep -q '<link rel="icon" type="image/png" sizes="32x32" href="favicon.png">' "$site/index.html" ||
  fail "index.html links no icon"
# The PNG signature, then the header's width and height.
head=$(od -An -tx1 -N24 "$site/favicon.png" | tr -d ' \n')
[ "${head:0:16}" = 89504e470d0a1a0a ] && [ "${head:32:16}" = 0000002000000020 ] ||
  fail "favicon.png is no 32x32 PNG ($head)"
echo "page files: ok ($removed help lines left out)"
