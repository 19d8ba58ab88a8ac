# talverines-sim, the headless simulator: the same game libraries on the headless platform.
# In the browser build it runs under node with the host's files (the WebAssembly verifier that
# tools/web-check holds to the native one), and writes no frames: SDL2_image is not built there.
if(EMSCRIPTEN)
  set(_sim_frames ${CMAKE_CURRENT_LIST_DIR}/sim/frames_refused.cpp)
else()
  pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
  set(_sim_frames ${CMAKE_CURRENT_LIST_DIR}/sim/frames.cpp)
endif()

add_library(sim_core STATIC
  ${_sim_frames}
  ${CMAKE_CURRENT_LIST_DIR}/sim/replay_run.cpp)
target_link_libraries(sim_core PUBLIC session_headless platform_sdl PRIVATE PkgConfig::SDL2)
if(NOT EMSCRIPTEN)
  target_link_libraries(sim_core PRIVATE PkgConfig::SDL2_IMAGE)
endif()

add_executable(talverines-sim ${CMAKE_CURRENT_LIST_DIR}/sim/main.cpp)
target_link_libraries(talverines-sim PRIVATE sim_core)
set_target_properties(talverines-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
if(EMSCRIPTEN)
  # node's own file system and exit status, as the native program has them
  target_link_options(talverines-sim PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
endif()
