# talverines-startup: the game itself, built so that it prints the wall clock at its first
# presented frame and quits (tools/measure-startup reads it).
talv_game_executable(talverines-startup EXCLUDE_FROM_ALL SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/startup_probe.cpp)
