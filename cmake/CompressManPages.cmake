# Run by CPack before it packs: compresses the staged manual pages with gzip -9n, as Debian
# requires (-n: no name or time stamp, so the package is the same on every build).
file(GLOB_RECURSE _pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man*/*.[1-9]")
find_program(_gzip gzip REQUIRED)
foreach(_page ${_pages})
  execute_process(COMMAND ${_gzip} -9nf ${_page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
