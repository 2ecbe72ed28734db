# Configures the project for Windows with the MinGW-w64 cross compiler, where Debian has no Qt or
# other library for Windows, and checks that the configuration stops with its own list of what is
# missing, not with a package's bare "not found".
# cmake -DRAIZ=<source folder> -DPASTA=<scratch folder> -DGERADOR=<generator> -P <this file>

find_program(VVZ_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
if(NOT VVZ_MINGW_CXX)
  message("SKIP: no MinGW-w64 compiler (x86_64-w64-mingw32-g++): nothing to configure for Windows")
  return()
endif()

file(REMOVE_RECURSE ${PASTA})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${RAIZ} -B ${PASTA} -G ${GERADOR}
          -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64
          -DCMAKE_CXX_COMPILER=${VVZ_MINGW_CXX}
          -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32
          -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
          -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
          -DVVZ_TESTES=OFF
  RESULT_VARIABLE resultado OUTPUT_VARIABLE saida ERROR_VARIABLE saida)
file(REMOVE_RECURSE ${PASTA})

# Everything found (a machine with Qt for MinGW): nothing is missing, nothing to explain.
if(resultado EQUAL 0)
  return()
endif()
foreach(esperado "Vuveruzarav cannot be built here: missing" "Qt modules Core, Network"
                 "-DCMAKE_PREFIX_PATH=" "Building for Windows")
  string(FIND "${saida}" "${esperado}" posicao)
  if(posicao EQUAL -1)
    message(FATAL_ERROR "The Windows configuration failed without \"${esperado}\":\n${saida}")
  endif()
endforeach()
string(FIND "${saida}" "Could not find a package configuration file" obscuro)
if(NOT obscuro EQUAL -1)
  message(FATAL_ERROR "A bare \"not found\" came before the project's own list:\n${saida}")
endif()
