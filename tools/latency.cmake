# talverines-latency: the game with the latency probe (tools/latency), for tools/measure-latency.
# The X11 and XInput2 headers come with SDL's own development package.
find_package(X11 COMPONENTS Xi)
find_package(Threads)
if(X11_FOUND AND X11_Xi_FOUND AND Threads_FOUND)
  add_executable(talverines-latency EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/session/main.cpp
                 ${CMAKE_CURRENT_SOURCE_DIR}/latency/latency_probe.cpp
                 ${CMAKE_CURRENT_SOURCE_DIR}/latency/attach_latency_probe.cpp)
  target_link_libraries(talverines-latency PRIVATE session platform_sdl PkgConfig::SDL2 X11::X11 X11::Xi Threads::Threads)
  set_target_properties(talverines-latency PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endif()
