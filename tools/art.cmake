# The art generator: draws the 21 pictures, the contact sheet and the icons (from the ship's render). Not part of the normal build's
# outputs; run `cmake --build <dir> --target art-pictures` to rewrite assets/images, docs/ and the
# icons in packaging/icons/. The ships and enemies come from tools/render's frames in <dir>/render
# when they are there (tools/render/render makes them), else their stored pictures are kept.
add_executable(talverines-art EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/art/art_main.cpp)
target_link_libraries(talverines-art PRIVATE project_options media JPEG::JPEG)
find_program(TALV_CONVERT convert)
add_custom_target(art-pictures
  COMMAND talverines-art ${PROJECT_SOURCE_DIR}/assets/images ${CMAKE_BINARY_DIR}/contact-sheet.ppm ${CMAKE_BINARY_DIR}/icons
          --rendered ${CMAKE_BINARY_DIR}/render
  COMMAND ${TALV_CONVERT} ${CMAKE_BINARY_DIR}/contact-sheet.ppm ${PROJECT_SOURCE_DIR}/docs/contact-sheet.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/packaging/icons
  # the desktop icons as PNG without time stamps, so a re-run changes no byte
  COMMAND ${CMAKE_COMMAND} -DCONVERT=${TALV_CONVERT} -DFROM=${CMAKE_BINARY_DIR}/icons
          -DTO=${PROJECT_SOURCE_DIR}/packaging/icons -P ${CMAKE_CURRENT_LIST_DIR}/art/icons.cmake
  DEPENDS talverines-art
  COMMENT "Drawing the pictures and the contact sheet")
# The art checker: prints the figures that say the embedded pictures read as they should in play
# (enemy contrast, how the effects fade, the flame's flicker and taper) and fails when one does not
# hold. tools/check-art runs it; so does the test suite.
add_executable(talverines-check-art ${CMAKE_CURRENT_LIST_DIR}/art/check_art.cpp)
target_link_libraries(talverines-check-art PRIVATE media)
