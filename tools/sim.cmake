# talverines-sim, the headless simulator: the same game libraries on the headless platform.
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)

add_library(sim_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sim/frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/replay_run.cpp)
target_link_libraries(sim_core PUBLIC session_headless platform_sdl PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_IMAGE)

add_executable(talverines-sim ${CMAKE_CURRENT_LIST_DIR}/sim/main.cpp)
target_link_libraries(talverines-sim PRIVATE sim_core)
set_target_properties(talverines-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
