# Emscripten's own toolchain file, wherever the installed emscripten keeps it.
find_program(QOLT_EM_CONFIG em-config REQUIRED)
execute_process(COMMAND ${QOLT_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE QOLT_EMSCRIPTEN_ROOT
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include(${QOLT_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
