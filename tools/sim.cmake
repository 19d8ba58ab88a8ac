# talverines-sim, the headless simulator: the same game libraries on the headless platform, and no
# SDL, so none of the X11 client libraries SDL brings. talverines-frames is the same program drawing
# the run's pictures besides, through SDL (tools/sim/frames.hpp). In the browser build the
# simulator runs under node with the host's files (the WebAssembly verifier that tools/web-check
# holds to the native one); talverines-frames is not built there (no SDL2_image).
add_library(sim_core STATIC ${CMAKE_CURRENT_LIST_DIR}/sim/replay_run.cpp)
target_link_libraries(sim_core PUBLIC session_headless)

add_executable(talverines-sim ${CMAKE_CURRENT_LIST_DIR}/sim/main.cpp ${CMAKE_CURRENT_LIST_DIR}/sim/no_frames.cpp)
target_link_libraries(talverines-sim PRIVATE sim_core)
set_target_properties(talverines-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
if(EMSCRIPTEN)
  # node's own file system and exit status, as the native program has them
  target_link_options(talverines-sim PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
else()
  pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
  add_executable(talverines-frames ${CMAKE_CURRENT_LIST_DIR}/sim/main.cpp ${CMAKE_CURRENT_LIST_DIR}/sim/frames.cpp)
  target_link_libraries(talverines-frames PRIVATE sim_core platform_sdl PkgConfig::SDL2 PkgConfig::SDL2_IMAGE)
  set_target_properties(talverines-frames PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endif()
