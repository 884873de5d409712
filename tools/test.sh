#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test; then builds again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test once more.
# Tests need no display and no sound device (SDL's dummy drivers). Then the Windows build
# and its tests under Wine; last, the web build, its runner under node and its page in
# Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
source tools/ccache.sh

JOBS="${JOBS:-$(nproc)}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The Windows and web libraries build at the lowest priority beside the Linux builds and
# tests, filling the time those wait (at once when cached outside the checkout); their
# logs stay in build-libraries/. A failure fails the command when the cross-builds start.
mkdir -p build-libraries
declare -A libraries
set -m  # each in a process group of its own (the same session: the priority counts)
for target in windows web; do
  nice -n 19 bash tools/libraries.sh "$target" >"build-libraries/$target.out" 2>"build-libraries/$target.log" &
  libraries[$target]=$!
done
set +m
# Left behind by a failure before the cross-builds, they stop with the command.
trap 'for pid in "${libraries[@]}"; do kill -- -"$pid" 2>/dev/null || true; done' EXIT
libraries_ready() {  # libraries_ready TARGET
  if ! wait "${libraries[$1]}"; then
    tail -n 40 "build-libraries/$1.log"
    echo "test: the $1 libraries failed (build-libraries/$1.log)"
    exit 1
  fi
  unset "libraries[$1]"
  cat "build-libraries/$1.log"
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ccache_options[@]}"
cmake --build build -j"$JOBS"
ctest --test-dir build --output-on-failure -j"$JOBS"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSPRAYRUSH_SANITIZE=ON -DSPRAYRUSH_BENCH=OFF \
  "${ccache_options[@]}"
cmake --build build-asan -j"$JOBS"
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The long real-time scenarios ran above; once is enough.
ctest --test-dir build-asan --output-on-failure -j"$JOBS" -LE e2e-long

# Windows: the cross-build, with the game data of build/ above, and its tests under Wine
# in a prefix made once for this run.
libraries_ready windows
SPRAYRUSH_HOST_BUILD=build bash tools/build-windows.sh
export WINEPREFIX="$PWD/build-windows/wine-prefix"
status=0
if bash tools/windows/wine.sh --prepare; then
  ctest --test-dir build-windows --output-on-failure -j"$JOBS" -FS wine -E '^wine\.prefix$' || status=$?
  bash tools/windows/wine.sh --end
else
  echo "test: the Windows tests are SKIPPED: Wine cannot start on this machine"
fi

# The web: the page and the runner for node, with the game data and the score server of
# build/ above; the page's test skips itself where Chromium cannot start.
libraries_ready web
SPRAYRUSH_HOST_BUILD=build bash tools/build-web.sh
(cd tests/web && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
ctest --test-dir build-web --output-on-failure -j"$JOBS" || status=$?
exit "$status"
