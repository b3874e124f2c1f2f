# Fails when a file of src/ includes a header of a layer that its own may not use.
# Run as: cmake -DROOT=<source dir> -DRULES=<build dir>/layer_rules.cmake -P cmake/CheckLayers.cmake
# The rules are what configure wrote from the layers' LINKS (the qolt_layer calls): `layers`,
# the folders, and `allowed_<folder>`, what each may include besides itself. Tests
# (*_test.cpp) may also use testing/; nothing else may. An include in quotes must name a
# layer; one in angle brackets is checked when it names one, and is a system header otherwise.

cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED RULES OR NOT EXISTS "${RULES}")
  message(FATAL_ERROR "No rules of the layers (RULES=${RULES}): configure a build first, then "
                      "pass its layer_rules.cmake")
endif()
include(${RULES})

# The folder of LAYERS that PATH lies in, or "" when it lies in none.
function(layer_of path layers result)
  set(found "")
  foreach(candidate IN LISTS layers)
    string(LENGTH "${candidate}/" length)
    string(SUBSTRING "${path}" 0 ${length} start)
    if(start STREQUAL "${candidate}/")
      set(found ${candidate})
    endif()
  endforeach()
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${ROOT}/src ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
set(broken 0)
foreach(file IN LISTS files)
  layer_of("${file}" "${layers}" layer)
  if(layer STREQUAL "")
    message(SEND_ERROR "src/${file}: in no layer (${layers})")
    set(broken 1)
    continue()
  endif()
  set(may ${layer} ${allowed_${layer}})
  if(file MATCHES "_test\\.cpp$")
    list(APPEND may testing)
  endif()
  file(STRINGS ${ROOT}/src/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
    layer_of("${header}" "${layers};testing" target)
    if(target STREQUAL "")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"")
        message(SEND_ERROR "src/${file}: includes \"${header}\", which names no layer")
        set(broken 1)
      endif()
    elseif(NOT target IN_LIST may)
      if(allowed_${layer} STREQUAL "")
        set(rule "${layer} uses the standard library only")
      else()
        string(REPLACE ";" ", " below "${allowed_${layer}}")
        set(rule "${layer} may include only ${below}")
      endif()
      if(target STREQUAL "testing")
        set(rule "only tests include testing/")
      endif()
      message(SEND_ERROR "src/${file}: includes ${header}: ${rule}")
      set(broken 1)
    endif()
  endforeach()
endforeach()
if(broken)
  message(FATAL_ERROR "An include runs against the layers (the rules are the LINKS of the "
                      "qolt_layer calls, in each folder's CMakeLists.txt)")
endif()
