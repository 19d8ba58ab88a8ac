# The sound synthesizer: writes assets/sounds/0.wav ... 5.wav at their set peak levels, with no DC
# offset. Not run by the build; run it by hand
# (cmake --build <dir> --target talverines-synth && <dir>/tools/talverines-synth assets/sounds).
add_executable(talverines-synth EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/synth/synth.cpp)
target_link_libraries(talverines-synth PRIVATE project_options)
