# Sourced by the build scripts: ccache, where installed, keeps what was compiled across
# builds and checkouts (CI builds a fresh clone each time). Paths count from the checkout
# and the build folder's own path is left out, so another clone's path hits the same objects.
ccache_options=()
if command -v ccache >/dev/null; then
  CCACHE_BASEDIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  export CCACHE_BASEDIR CCACHE_NOHASHDIR=1
  ccache_options=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
