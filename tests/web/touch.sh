#!/usr/bin/env bash
# The page on a phone (touch.mjs), with a saved table whose last entry any game beats.
#   touch.sh SERVER RUNNER DIST LINUX-BUILD [SCREENSHOT-FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server=$1 runner=$2 dist=$3 build=$4
[ -f "$dist/index.html" ] || { echo "the page is not built in $dist (tools/build-web.sh)" >&2; exit 1; }
[ -x /usr/bin/chromium ] || { echo "SKIPPED: chromium is missing"; exit 77; }
[ -x "$build/tests/e2e/e2e_seed_table" ] || { echo "SKIPPED: no e2e_seed_table in $build (a build without tests)"; exit 77; }
[ -d "$here/node_modules/puppeteer-core" ] || (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts >&2)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Data/Save"
"$build/tests/e2e/e2e_seed_table" "$work"
node "$here/touch.mjs" "$server" "$runner" "$dist" "$work/Data/Save" ${5:-}
