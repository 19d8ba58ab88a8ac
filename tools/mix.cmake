# The sound's figures for tools/measure-mix: each cue's loudness against the music's, the music's
# length, stereo image and seam, and a recorded mix's peak, clicks, level spread, loudness and pause
# steps. Built with the game when libebur128 is there (tools/setup-deps --test installs it; the
# tests need it): the end-to-end mix test runs it.
# (a desktop tool: the browser build has no pkg-config of its own and does not build it)
if(NOT EMSCRIPTEN)
  pkg_check_modules(EBUR128 QUIET IMPORTED_TARGET libebur128)
endif()
if(EBUR128_FOUND)
  add_executable(talverines-mix-figures ${CMAKE_CURRENT_LIST_DIR}/mix/mix_figures.cpp)
  target_link_libraries(talverines-mix-figures PRIVATE project_options PkgConfig::EBUR128)
elseif(TALV_TESTS)
  message(FATAL_ERROR "libebur128 is missing: tools/setup-deps --test installs it (the mix figures need it)")
endif()
