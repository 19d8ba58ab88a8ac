# C++20, our warnings, and the build-wide switches every target of ours shares.
add_library(project_options INTERFACE)
target_compile_features(project_options INTERFACE cxx_std_20)
target_compile_options(project_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast -Wnon-virtual-dtor
  # a fused multiply-add rounds positions differently: a seeded run must trace the same everywhere
  -ffp-contract=off)
target_include_directories(project_options INTERFACE ${PROJECT_SOURCE_DIR})
if(WERROR)
  target_compile_options(project_options INTERFACE -Werror)
endif()
if(SANITIZE)
  target_compile_options(project_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

# A static library of the .cpp files of one folder that match a pattern (a folder is one library;
# platform/ is split by back end: sdl_*, headless_*, codec_*, and the rest).
function(talv_library name folder pattern)
  file(GLOB _sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/${pattern})
  if(ARGN)
    list(FILTER _sources EXCLUDE REGEX "${ARGN}")
  endif()
  if(NOT _sources)
    set(_empty ${CMAKE_BINARY_DIR}/empty/${name}.cpp)
    file(WRITE ${_empty} "// ${name} has no sources yet\n")
    set(_sources ${_empty})
  endif()
  add_library(${name} STATIC ${_sources})
  target_link_libraries(${name} PUBLIC project_options)
endfunction()
