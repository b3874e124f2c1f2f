# Writes the service worker with the list of the site's files, the SHA-256 of each and a
# version made from them, so that every build that changes a file names a new cache.
# cmake -DSITE=dir -DFILES="a;b" -DIN=sw.js.in -DOUT=dir/sw.js -P site_version.cmake
set(sums "")
set(QOLT_SITE_FILES "")
set(QOLT_SITE_SUMS "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} sum)
  string(APPEND sums "${file} ${sum}\n")
  if(NOT QOLT_SITE_FILES STREQUAL "")
    string(APPEND QOLT_SITE_FILES ", ")
    string(APPEND QOLT_SITE_SUMS ", ")
  endif()
  string(APPEND QOLT_SITE_FILES "'${file}'")
  string(APPEND QOLT_SITE_SUMS "'${sum}'")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING ${version} 0 16 QOLT_SITE_VERSION)
configure_file(${IN} ${OUT} @ONLY)
