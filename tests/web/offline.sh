#!/usr/bin/env bash
# The page kept for offline play (offline.mjs), with a saved table whose last entry any
# game beats.
#   offline.sh SERVER RUNNER DIST LINUX-BUILD
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server=$1 runner=$2 dist=$3 build=$4
[ -f "$dist/sw.js" ] || { echo "the page is not built in $dist (tools/build-web.sh)" >&2; exit 1; }
[ -x /usr/bin/chromium ] || { echo "SKIPPED: chromium is missing"; exit 77; }
[ -d "$here/node_modules/puppeteer-core" ] || (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts >&2)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seed=
if [ -x "$build/tests/e2e/e2e_seed_table" ]; then
  mkdir -p "$work/Data/Save"
  "$build/tests/e2e/e2e_seed_table" "$work"
  seed=$work/Data/Save
else
  echo "no e2e_seed_table in $build (a build without tests): nothing is sent from the page"
fi
node "$here/offline.mjs" "$server" "$runner" "$dist" $seed
