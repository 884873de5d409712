# The libraries of a cross-build, built by tools/libraries.sh, as the imported targets the
# Linux build gets from pkg-config, named by their files: pkg-config's own flags would
# bring the libraries' wishes along (SDL2's would make every Windows program a window
# program, the tests and the runner included).

# sprayrush_prebuilt_libraries(VARIABLE TARGET): checks the folder VARIABLE names and the
# game data of the Linux build every cross-build takes (SPRAYRUSH_HOST_DATA, its game/Data:
# the data tools run on the build machine).
function(sprayrush_prebuilt_libraries variable target)
  if(NOT ${variable} OR NOT EXISTS ${${variable}}/include/SDL2/SDL.h)
    message(FATAL_ERROR "${variable} must name the ${target} libraries (bash tools/libraries.sh ${target})")
  endif()
  set(SPRAYRUSH_HOST_DATA "" CACHE PATH "The Data folder of a Linux build of the same sources")
  if(NOT EXISTS ${SPRAYRUSH_HOST_DATA}/Res/Res1.dxg)
    message(FATAL_ERROR "SPRAYRUSH_HOST_DATA must name the Data folder of a Linux build (build/game/Data)")
  endif()
  # Fonts are files in the game folder.
  add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED)
endfunction()

# sprayrush_prebuilt_library(NAME IN FOLDER FILES FILE...): PkgConfig::NAME, linking
# FOLDER/lib/FILE... with the headers of FOLDER/include and its SDL2 folder.
function(sprayrush_prebuilt_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "IN" "FILES")
  list(TRANSFORM arg_FILES PREPEND ${arg_IN}/lib/)
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  set_target_properties(PkgConfig::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${arg_IN}/include;${arg_IN}/include/SDL2"
    INTERFACE_LINK_LIBRARIES "${arg_FILES}")
endfunction()
