# talverines-server-load: many clients sending runs to a talverines-server on loopback and reading
# its table meanwhile (tools/README.md holds its figures).
if(TARGET talverines-server)
  add_executable(talverines-server-load ${CMAKE_CURRENT_LIST_DIR}/server-load/main.cpp)
  target_link_libraries(talverines-server-load PRIVATE PkgConfig::HTTPLIB nlohmann_json::nlohmann_json)
  set_target_properties(talverines-server-load PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endif()
