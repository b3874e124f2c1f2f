# Fails when an executable needs a shared library besides the C library: the game calls
# nothing of libstdc++, libm or libgcc_s, and a use of one that slips in (a throw, a
# function of the library's own) would bring its loading and relocation back.
# Run as cmake -DREADELF=readelf -DFILE=qolt -P.
execute_process(COMMAND ${READELF} -d ${FILE} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${FILE} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" entries "${out}")
set(needed)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" name "${entry}")
  list(APPEND needed ${name})
endforeach()
message(STATUS "${FILE} needs: ${needed}")
if(NOT needed)
  message(FATAL_ERROR "no NEEDED entry in ${FILE}: not a dynamic executable?")
endif()
foreach(name IN LISTS needed)
  if(NOT name MATCHES "^libc\\.so\\.")
    message(FATAL_ERROR "${FILE} needs ${name}: only the C library was expected")
  endif()
endforeach()
