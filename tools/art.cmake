# The art generator: draws the 21 pictures and the contact sheet. Not part of the normal build's
# outputs; run `cmake --build <dir> --target art-pictures` to rewrite assets/images and docs/.
add_executable(talverines-art EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/art/art_main.cpp)
target_link_libraries(talverines-art PRIVATE project_options JPEG::JPEG)
find_program(TALV_CONVERT convert)
add_custom_target(art-pictures
  COMMAND talverines-art ${PROJECT_SOURCE_DIR}/assets/images ${CMAKE_BINARY_DIR}/contact-sheet.ppm
  COMMAND ${TALV_CONVERT} ${CMAKE_BINARY_DIR}/contact-sheet.ppm ${PROJECT_SOURCE_DIR}/docs/contact-sheet.png
  DEPENDS talverines-art
  COMMENT "Drawing the pictures and the contact sheet")
