# Embeds a file into the program as read-only bytes. The game reads no file at run time, so every
# picture, sound and the font travel this way. The assembler's .incbin copies the bytes at build time
# without turning them into source text, which keeps the 1.2 MB music cheap to build.
#
#   talv_embed(<target> <symbol> <file>)
# defines   std::span<const std::uint8_t> <symbol>();   (declare it where it is used)
function(talv_embed target symbol file)
  get_filename_component(_abs "${file}" ABSOLUTE)
  set(_out "${CMAKE_BINARY_DIR}/embedded/${symbol}.cpp")
  if(EMSCRIPTEN)
    # WebAssembly's assembler takes neither .section .rodata nor .previous: the bytes become an array
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/embedded")
    add_custom_command(OUTPUT "${_out}"
      COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cmake/embed_array.py" "${symbol}" "${_abs}" "${_out}"
      DEPENDS "${_abs}" "${PROJECT_SOURCE_DIR}/cmake/embed_array.py" VERBATIM)
    target_sources(${target} PRIVATE "${_out}")
    return()
  endif()
  file(WRITE "${_out}.in" "// generated: the bytes of ${_abs}
#include <cstdint>
#include <span>
__asm__(\".section .rodata\\n\"
        \".balign 16\\n\"
        \"talv_embed_${symbol}_begin:\\n\"
        \".incbin \\\"${_abs}\\\"\\n\"
        \"talv_embed_${symbol}_end:\\n\"
        \".byte 0\\n\"
        \".previous\\n\");
// hidden: reached PC-relative, not through the GOT, where AArch64's linker gives a local label's
// two GOT slots (begin and end, one section plus two offsets) the same address and the span is empty
extern \"C\" __attribute__((visibility(\"hidden\"))) const std::uint8_t talv_embed_${symbol}_begin[];
extern \"C\" __attribute__((visibility(\"hidden\"))) const std::uint8_t talv_embed_${symbol}_end[];
std::span<const std::uint8_t> ${symbol}() {
    return {talv_embed_${symbol}_begin, static_cast<std::size_t>(talv_embed_${symbol}_end - talv_embed_${symbol}_begin)};
}
")
  configure_file("${_out}.in" "${_out}" COPYONLY)
  target_sources(${target} PRIVATE "${_out}")
  set_source_files_properties("${_out}" PROPERTIES OBJECT_DEPENDS "${_abs}")
endfunction()
