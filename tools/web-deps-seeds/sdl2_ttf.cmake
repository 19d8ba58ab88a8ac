# emcc: emcc (Emscripten gcc/clang-like replacement + linker emulating GNU ld) 3.1.6 ()
set(LIBC_IS_GLIBC "" CACHE INTERNAL "")
