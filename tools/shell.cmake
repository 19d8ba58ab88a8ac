# talverines-startup: the game itself, built so that it prints the wall clock at its first
# presented frame and quits (tools/measure-startup reads it).
add_executable(talverines-startup EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/session/main.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/startup/startup_probe.cpp)
target_link_libraries(talverines-startup PRIVATE session sim_core platform_sdl)
set_target_properties(talverines-startup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
