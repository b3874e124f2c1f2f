# Cross-compiling for another Linux machine with clang and Debian's cross libraries
# (libstdc++-12-dev-ARCH-cross, libc6-dev-ARCH-cross, binutils-TRIPLE), which install
# beside g++-multilib where Debian's cross g++ would not. What is built runs under
# qemu-user. Included by a toolchain file that sets QOLT_CROSS_TRIPLE and QOLT_QEMU.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${QOLT_CROSS_TRIPLE}")

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${QOLT_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${QOLT_CROSS_TRIPLE})
# The target's own binutils, for linking, stripping and the size checks.
foreach(tool ar nm objcopy objdump ranlib readelf strip)
  string(TOUPPER ${tool} name)
  set(CMAKE_${name} /usr/bin/${QOLT_CROSS_TRIPLE}-${tool})
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/${QOLT_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and other built programs run under qemu-user, with the target's loader and
# libraries from Debian's cross packages.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QOLT_QEMU} -L /usr/${QOLT_CROSS_TRIPLE})
