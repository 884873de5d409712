#!/usr/bin/env bash
# bash tools/libraries.sh windows|web
#
# Builds the cross-built versions of the libraries the game takes from Debian (SDL2,
# SDL2_mixer, SDL2_ttf with FreeType, libxmp; libcurl for Windows) from Debian's own
# source packages of the versions installed for the Linux build, and prints the folder
# that holds them (include/, lib/, licences/; for Windows bin/ with the DLLs). Only what
# the game needs is switched on: WAV alone in the mixer, FreeType without helper
# libraries, no docs, tests or examples; Windows: DLLs, curl with Schannel for TLS; web:
# static libraries, no threads, nothing from emscripten's own downloaded ports. Each
# target's part, tools/libraries/TARGET.sh, names its libraries, toolchain, cache folder
# and options.
#
# The sources come through a source list of this script's own in a private folder; the
# system's apt configuration is never touched. Built libraries are kept in a cache
# outside the checkout, so a second build on the same machine skips them:
#   windows: ${SPRAYRUSH_WINDOWS_CACHE:-${XDG_CACHE_HOME:-~/.cache}/sprayrush-windows}/libs-<key>
#   web:     ${SPRAYRUSH_WEB_CACHE:-${XDG_CACHE_HOME:-~/.cache}/sprayrush-web}/libs-<key>
# The logs of the last build stay in logs/ beside them. Libraries that do not need each
# other build side by side. Everything but the folder's name goes to standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-}
JOBS=${JOBS:-$(nproc)}
say() { echo "libraries ($target): $*" >&2; }

# The Linux build's packages name the source packages and versions to build, and each
# source package's licence file ships with the game.
declare -A dev=(
  [sdl2]=libsdl2-dev [mixer]=libsdl2-mixer-dev [ttf]=libsdl2-ttf-dev
  [freetype]=libfreetype-dev [xmp]=libxmp-dev [curl]=libcurl4-openssl-dev
)
declare -A licence=(
  [freetype]="docs/FTL.TXT FreeType.txt" [sdl2]="LICENSE.txt SDL2.txt"
  [mixer]="LICENSE.txt SDL2_mixer.txt" [ttf]="LICENSE.txt SDL2_ttf.txt"
  [xmp]="docs/COPYING.LIB libxmp.txt" [curl]="COPYING curl.txt"
)
# Built in two rounds, each side by side: what the second needs comes from the first.
first=(freetype sdl2 xmp curl)
second=(mixer ttf)

# CMake options of the libraries built alike for both targets.
freetype_options=(-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
mixer_options=(-DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF
  -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VENDORED=OFF)
ttf_options=(-DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF)

# --- the target's part ---
declare -A answers=()  # known answers of configure steps, by library
part=$root/tools/libraries/$target.sh
if [ -z "$target" ] || [ ! -f "$part" ]; then
  echo "usage: bash tools/libraries.sh windows|web" >&2
  exit 2
fi
source "$part"

declare -A source version
for lib in "${libs[@]}"; do
  read -r source[$lib] version[$lib] < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "${dev[$lib]}" 2>/dev/null) ||
    { say "${dev[$lib]} is not installed (bash tools/setup.sh)"; exit 1; }
done

# The cache key: the source packages and their versions, the toolchain's versions, and
# this script, the target's part, the toolchain file and the known answers, all four
# without their comment lines.
# versions.txt in the folder keeps the first two.
versions=$(
  for lib in "${libs[@]}"; do echo "${source[$lib]}=${version[$lib]}"; done
  toolchain_version
)
# Known answers of a configure step count only for the versions they were found with
# (their line "# for SOURCE=VERSION TOOLCHAIN"); for others the step asks itself.
for lib in "${!answers[@]}"; do
  if ! grep -qxF "# for ${source[$lib]}=${version[$lib]} $toolchain_id" "${answers[$lib]}" 2>/dev/null; then
    say "${answers[$lib]#"$root/"} is not for ${source[$lib]}=${version[$lib]} $toolchain_id: $lib's configure step asks everything itself"
    unset "answers[$lib]"
  fi
done
key=$(
  echo "$target"
  echo "$versions"
  cat "$0" "$part" "$toolchain" "${answers[@]}" | grep -v '^[[:space:]]*#'
)
key=$(printf '%s\n' "$key" | sha256sum | cut -c1-16)
out=$cache/libs-$key
if [ -f "$out/.complete" ]; then
  say "cached in $out"
  echo "$out"
  exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/work.XXXXXX")
logs=$cache/logs
keep_logs() {  # with what the configure steps found, to make known answers from
  rm -rf "$logs"
  mkdir -p "$logs"
  cp "$work"/*.log "$logs/" 2>/dev/null || true
  for lib in "${libs[@]}"; do
    cp "$work/build-$lib/CMakeCache.txt" "$logs/$lib-CMakeCache.txt" 2>/dev/null || true
    cp "$work/$lib/config.log" "$logs/$lib-config.log" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap keep_logs EXIT
prefix=$work/prefix
mkdir -p "$prefix/licences"
export "$libs_variable=$prefix"

# --- the sources, through a private source list ---
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
{
  for suite in bookworm bookworm-updates; do
    echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite main"
  done
  echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main"
} >"$apt_dir/sources.list"
apt_private=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root
  -o Debug::NoLocking=1)
src_dir=$cache/sources
mkdir -p "$src_dir"
wanted=()
for lib in "${libs[@]}"; do
  [ -f "$src_dir/${source[$lib]}_${version[$lib]#*:}.dsc" ] || wanted+=("${source[$lib]}=${version[$lib]}")
done
if [ ${#wanted[@]} -gt 0 ]; then
  say "fetching ${wanted[*]}"
  apt-get "${apt_private[@]}" -qq update
  (cd "$src_dir" && apt-get "${apt_private[@]}" -qq source --download-only "${wanted[@]}") >&2
fi

# --- building ---
# ccache, where installed, only saves compiling again after a change of these scripts;
# the paths below the cache folder count relative, so each build's own work folder matches.
ccache_options=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$cache
  use_ccache
fi

cmake_build() {  # cmake_build NAME OPTIONS...
  local name=$1
  shift
  cmake -S "$work/$name" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -D"$libs_variable"="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    "${shared_options[@]}" "${ccache_options[@]}" "$@" &&
    cmake --build "$work/build-$name" -j"$JOBS" &&
    cmake --install "$work/build-$name"
}
build_freetype() { cmake_build freetype "${freetype_options[@]}"; }
build_sdl2() { cmake_build sdl2 ${answers[sdl2]:+-C "${answers[sdl2]}"} "${sdl2_options[@]}"; }
build_mixer() { cmake_build mixer "${mixer_options[@]}"; }
build_ttf() { cmake_build ttf "${ttf_options[@]}"; }
build_curl() { cmake_build curl "${curl_options[@]}"; }

build_round() {  # build_round LIB...: unpacked and built side by side; fails when any fails
  local lib pids=() failed=()
  for lib in "$@"; do
    [ -n "${source[$lib]:-}" ] || continue  # not a library of this target
    say "building $lib"
    (
      start=$SECONDS
      dpkg-source --no-check -x "$src_dir/${source[$lib]}_${version[$lib]#*:}.dsc" "$work/$lib" >"$work/$lib.log" 2>&1
      "build_$lib" >>"$work/$lib.log" 2>&1
      echo "$lib: $((SECONDS - start)) s" >>"$work/times.log"
    ) &
    pids+=("$!:$lib")
  done
  for p in "${pids[@]}"; do
    wait "${p%%:*}" || failed+=("${p#*:}")
  done
  for lib in "${failed[@]}"; do
    tail -n 30 "$work/$lib.log" >&2
    say "$lib failed (its log: $logs/$lib.log)"
  done
  [ ${#failed[@]} -eq 0 ]
}
build_round "${first[@]}"
build_round "${second[@]}"
say "built, in seconds: $(paste -sd' ' "$work/times.log")"
for lib in "${libs[@]}"; do
  read -r from to <<<"${licence[$lib]}"
  cp "$work/$lib/$from" "$prefix/licences/$to"
done

# Nothing of the libraries' own documentation is kept.
rm -rf "$prefix/share/man" "$prefix/share/doc" "$prefix/share/aclocal"
printf '%s\n' "$versions" >"$prefix/versions.txt"
touch "$prefix/.complete"
rm -rf "$out"
mv "$prefix" "$out"
say "built in $out"
echo "$out"
