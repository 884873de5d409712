# The Windows part of tools/libraries.sh: DLLs built with Debian's mingw-w64 (the
# POSIX-threads compilers), curl with Windows' own TLS, Schannel.
libs=(freetype sdl2 mixer ttf xmp curl)
toolchain=$root/cmake/mingw-w64.cmake
cache=${SPRAYRUSH_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sprayrush-windows}
cc=x86_64-w64-mingw32-gcc-posix
command -v "$cc" >/dev/null || { say "$cc is missing (bash tools/setup.sh)"; exit 1; }
toolchain_version() {
  echo "gcc=$("$cc" -dumpfullversion)"
  dpkg-query -W -f='${Package}=${Version}\n' mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
}
shared_options=(-DBUILD_SHARED_LIBS=ON)
libs_variable=SPRAYRUSH_WINDOWS_LIBS
sdl2_options=(-DSDL_CCACHE=OFF -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF)
curl_options=(-DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DHTTP_ONLY=ON
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=OFF -DUSE_LIBIDN2=OFF
  -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DCURL_DISABLE_LDAP=ON)
launcher=
use_ccache() {
  ccache_options=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  launcher="ccache "
}
build_xmp() {
  (cd "$work/xmp" && ./configure --host=x86_64-w64-mingw32 CC="$launcher$cc" --prefix="$prefix" \
    --disable-static --enable-shared --disable-depackers --disable-prowizard &&
    make -j"$JOBS" && make install)
}
