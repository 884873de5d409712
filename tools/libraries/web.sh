# The web part of tools/libraries.sh: static WebAssembly libraries built with Debian's
# emscripten, without threads.
libs=(freetype sdl2 mixer ttf xmp)
toolchain=$root/cmake/emscripten.cmake
cache=${SPRAYRUSH_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sprayrush-web}
source "$root/tools/web/env.sh"
# Debian's emscripten with Debian's python: one found first on the PATH (a version
# manager's shim) costs seconds a compiler call on a busy machine.
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
command -v emcc >/dev/null || { say "emcc is missing (bash tools/setup.sh)"; exit 1; }
toolchain_version() {
  dpkg-query -W -f='${Package}=${Version}\n' emscripten binaryen
  # All of emcc's answer read: cut short, its pipe breaks and it fails, now and then.
  emcc -v 2>&1 | grep 'clang version' | head -n1
}
shared_options=(-DBUILD_SHARED_LIBS=OFF)
libs_variable=SPRAYRUSH_WEB_LIBS
# Each check of a configure step starts emscripten's compiler, a second or more each, one
# at a time: SDL2's ran for minutes. Their answers are known for the versions each file
# names, given to CMake as an initial cache and to autoconf as a site file.
toolchain_id="emscripten=$(dpkg-query -W -f='${Version}' emscripten)"
answers=([sdl2]=$root/tools/libraries/web-sdl2.cmake [xmp]=$root/tools/libraries/web-xmp.site)
sdl2_options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF)
use_ccache() { export EM_COMPILER_WRAPPER=ccache; }  # emcc puts it before the compiler it runs
build_xmp() {
  (cd "$work/xmp" && CONFIG_SITE=${answers[xmp]:-} emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" \
    --enable-static --disable-shared --disable-depackers --disable-prowizard CFLAGS=-O2 &&
    emmake make -j"$JOBS" && make install)
}
