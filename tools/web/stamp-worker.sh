#!/usr/bin/env bash
# Writes the page's service worker into a built page's folder: app/web/sw.js with every
# file of the folder (not their .br and .gz) and its SHA-256, and the build's name made
# from them. Run again after a file of the folder changed.
#   stamp-worker.sh DIST
set -euo pipefail
dist=$1
template=$(cd "$(dirname "$0")/../../app/web" && pwd)/sw.js
sums=$(cd "$dist" && find . -maxdepth 1 -type f ! -name '*.br' ! -name '*.gz' ! -name 'sw.js' ! -name '.*' \
  -printf '%f\n' | LC_ALL=C sort | xargs -d '\n' sha256sum)
build=$(printf '%s\n' "$sums" | sha256sum | cut -c1-16)
files=$(printf '%s\n' "$sums" | awk '{printf "%s\n  \"%s\": \"%s\"", (NR > 1 ? "," : ""), $2, $1}')
rm -f "$dist/sw.js.br" "$dist/sw.js.gz"
FILES=$files BUILD=$build awk '
  /^const files = \{\};$/ { print "const files = {" ENVIRON["FILES"] "\n};"; next }
  /^const build = / { print "const build = \x27sprayrush-" ENVIRON["BUILD"] "\x27;"; next }
  { print }' "$template" > "$dist/sw.js"
grep -q "sprayrush-$build" "$dist/sw.js" || { echo "stamp-worker: $template lost its marks" >&2; exit 1; }
echo "$build"
