# Turns the desktop icons talverines-art drew (FROM/talverines-SIZE.pam) into PNG without time
# stamps in TO, so a re-run changes no byte. An icon it did not draw (no render of the ship) is
# left as stored.
foreach(_size 64 128 256)
  set(_pam ${FROM}/talverines-${_size}.pam)
  if(EXISTS ${_pam})
    execute_process(COMMAND ${CONVERT} ${_pam} -strip -define png:exclude-chunks=date,time ${TO}/talverines-${_size}.png
                    RESULT_VARIABLE _failed)
    if(_failed)
      message(FATAL_ERROR "converting ${_pam} failed")
    endif()
  else()
    message(STATUS "icon ${_size}: no render of the ship (tools/render), the stored one is kept")
  endif()
endforeach()
