# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model, which the C++
# library's threads and mutexes need). Programs are linked statically, so that they run under
# Wine or on Windows without any of the compiler's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VVZ_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VVZ_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VVZ_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VVZ_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VVZ_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine, through the script that gives each run its own prefix and user.
get_filename_component(_vvz_raiz "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR bash "${_vvz_raiz}/scripts/wine-testes.sh" executar)
