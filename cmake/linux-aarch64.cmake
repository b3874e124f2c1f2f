# 64-bit ARM Linux (aarch64), little-endian: clang and Debian's cross libraries, run under qemu.
set(QOLT_CROSS_TRIPLE aarch64-linux-gnu)
set(QOLT_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/clang-linux-cross.cmake)
