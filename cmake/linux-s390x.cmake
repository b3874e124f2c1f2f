# IBM Z Linux (s390x), big-endian: clang and Debian's cross libraries, run under qemu.
set(QOLT_CROSS_TRIPLE s390x-linux-gnu)
set(QOLT_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/clang-linux-cross.cmake)
