# The web build: the libraries built by tools/libraries.sh (SPRAYRUSH_WEB_LIBS), the game's
# data from a Linux build (SPRAYRUSH_HOST_DATA), node to run the headless runner, and the
# page.
include(cmake/Prebuilt.cmake)
sprayrush_prebuilt_libraries(SPRAYRUSH_WEB_LIBS web)
set(prebuilt ${SPRAYRUSH_WEB_LIBS})
sprayrush_prebuilt_library(SDL2 IN ${prebuilt} FILES libSDL2.a)
sprayrush_prebuilt_library(SDL2_MIXER IN ${prebuilt} FILES libSDL2_mixer.a)
sprayrush_prebuilt_library(SDL2_TTF IN ${prebuilt} FILES libSDL2_ttf.a libfreetype.a)
sprayrush_prebuilt_library(XMP IN ${prebuilt} FILES libxmp.a)
# xmp.h marks its functions with emscripten's export macro.
target_compile_options(PkgConfig::XMP INTERFACE "SHELL:-include emscripten.h")
# Their headers before emscripten's own SDL 1.2 ones.
set(CMAKE_NO_SYSTEM_FROM_IMPORTED ON)

# The game throws and catches (a damaged data file, a save that fails).
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# The runner's tests run it under node, reading this machine's files.
set(SPRAYRUSH_NODE_ENV NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${SPRAYRUSH_NODE_ENV} node)

# build-web/game as build/game: Data (Res, Music) and Fonts, packed into the page.
function(sprayrush_web_game_folder)
  add_custom_target(game_data ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${SPRAYRUSH_HOST_DATA}/Res ${SPRAYRUSH_GAME_DIR}/Data/Res
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${SPRAYRUSH_HOST_DATA}/Music ${SPRAYRUSH_GAME_DIR}/Data/Music
    COMMENT "Copying the game data of ${SPRAYRUSH_HOST_DATA}" VERBATIM)
endfunction()
