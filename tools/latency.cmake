# talverines-present-probe: the latency probe that tools/measure-latency preloads into the game
# (this build's or an older revision's). The X11 and XInput2 headers come with SDL's own
# development package.
find_package(X11 COMPONENTS Xi)
find_package(Threads)
if(X11_FOUND AND X11_Xi_FOUND AND Threads_FOUND)
  add_library(talverines-present-probe MODULE EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/latency/present_probe.cpp)
  target_link_libraries(talverines-present-probe PRIVATE project_options PkgConfig::SDL2 X11::X11 X11::Xi
                        Threads::Threads ${CMAKE_DL_LIBS})
  set_target_properties(talverines-present-probe PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endif()
