# The browser build: Emscripten's toolchain, the libraries tools/web-deps built from Debian's
# sources, linked as archives by path (emcc turns -lSDL2_mixer and its kin into its own
# downloading "ports"), under the names the native build gives them.
if(NOT TALV_WEB_PREFIX OR NOT EXISTS "${TALV_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "TALV_WEB_PREFIX must name the prefix tools/web-deps prints (tools/web-build passes it)")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)  # the embedding writes arrays (cmake/embed_array.py)

# exceptions are off by default under Emscripten; the game reports its errors with them
add_compile_options(-fexceptions)
# the embedded pictures and sounds alone are past Emscripten's first 16 MB of memory
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB)
target_compile_options(project_options INTERFACE -include ${PROJECT_SOURCE_DIR}/platform/web_libc.hpp)

function(talv_web_library name)  # name, archives..., INCLUDES dirs..., LINKS targets...
  cmake_parse_arguments(PARSE_ARGV 1 _w "" "" "ARCHIVES;INCLUDES;LINKS")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  list(TRANSFORM _w_ARCHIVES PREPEND "${TALV_WEB_PREFIX}/lib/")
  foreach(_a ${_w_ARCHIVES})
    if(NOT EXISTS ${_a})
      message(FATAL_ERROR "missing ${_a}: run tools/web-deps")
    endif()
  endforeach()
  # the prefix's include folder itself, and the named ones under it
  list(TRANSFORM _w_INCLUDES PREPEND "${TALV_WEB_PREFIX}/include")
  list(PREPEND _w_INCLUDES "${TALV_WEB_PREFIX}/include")
  set_target_properties(${name} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${_w_ARCHIVES};${_w_LINKS}"
    INTERFACE_INCLUDE_DIRECTORIES "${_w_INCLUDES}")
endfunction()

talv_web_library(PkgConfig::SDL2 ARCHIVES libSDL2.a INCLUDES /SDL2)
talv_web_library(PkgConfig::SDL2_MIXER ARCHIVES libSDL2_mixer.a INCLUDES /SDL2 LINKS PkgConfig::SDL2)
talv_web_library(talv_web_freetype ARCHIVES libfreetype.a INCLUDES /freetype2)
talv_web_library(PkgConfig::SDL2_TTF ARCHIVES libSDL2_ttf.a INCLUDES /SDL2 LINKS PkgConfig::SDL2 talv_web_freetype)
talv_web_library(JPEG::JPEG ARCHIVES libjpeg.a)
talv_web_library(PkgConfig::INIH ARCHIVES libinih.a)
add_library(PkgConfig::X11 INTERFACE IMPORTED GLOBAL)  # no X in a browser; the X window code is compiled out
# SDL's browser audio calls Emscripten's JavaScript functions that file names; Emscripten's own SDL
# port asks for them, an SDL linked as an archive must (read from a file: a $ in a link option does
# not come through make and the shell whole)
set_property(TARGET PkgConfig::SDL2 APPEND PROPERTY INTERFACE_LINK_OPTIONS
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/web_sdl_js_functions.txt")
