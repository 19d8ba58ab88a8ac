# The sound's figures for tools/measure-mix: each cue's loudness against the music's, and a recorded
# mix's peak, clicks, level spread and pause steps. Built with the game: the end-to-end mix test
# runs it.
add_executable(talverines-mix-figures ${CMAKE_CURRENT_LIST_DIR}/mix/mix_figures.cpp)
target_link_libraries(talverines-mix-figures PRIVATE project_options)
