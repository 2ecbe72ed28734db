# Fails when a source file of src/ includes a header from a folder its own folder may not
# include, or when a folder's library links one it may not use. The map below is the picture of
# the layers: net, registry, update, data and ui are siblings on one floor and never include
# one another; what two of them share goes down into base/, what combines them goes up into
# app/. A gui/ folder sits over its own layer and includes what that layer may, and the gui/
# folders of the layers under it. main.cpp, at the top, may include anything. The platform seam
# is plain C++.
#
#   cmake -DRAIZ=<src folder> -P VerificarCamadas.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT RAIZ)
  message(FATAL_ERROR "usage: cmake -DRAIZ=<src folder> -P VerificarCamadas.cmake")
endif()

# What each folder may include besides its own headers.
set(PODE_platform "")
set(PODE_base platform)
set(PODE_engine base platform)
set(PODE_net base platform)
set(PODE_registry engine base platform)
set(PODE_update base platform)
set(PODE_data engine base platform)
set(PODE_ui base platform)
set(PODE_app ui data update registry net engine base platform)
set(PODE_ui/gui ui base platform)
set(PODE_app/gui app ui/gui ${PODE_app})

set(PASTAS platform base engine net registry update data ui app ui/gui app/gui)
set(IRMAS net registry update data ui)

# The rule a folder keeps, as the message of a broken one says it.
function(regra pasta saida)
  if(PODE_${pasta})
    list(JOIN PODE_${pasta} ", " lista)
    set(r "${pasta} may include only ${lista}")
  else()
    set(r "${pasta} includes no other folder")
  endif()
  string(REGEX REPLACE "/gui$" "" camada "${pasta}")
  if(camada IN_LIST IRMAS)
    list(JOIN IRMAS ", " irmas)
    string(APPEND r "; ${irmas} are siblings: what two share goes down into base/, what "
                    "combines them goes up into app/")
  endif()
  set(${saida} "${r}" PARENT_SCOPE)
endfunction()

set(erros "")

file(GLOB_RECURSE arquivos RELATIVE "${RAIZ}" "${RAIZ}/*.h" "${RAIZ}/*.cpp" "${RAIZ}/*.h.in")
foreach(arquivo IN LISTS arquivos)
  get_filename_component(pasta "${arquivo}" DIRECTORY)
  if(NOT pasta STREQUAL "" AND NOT pasta IN_LIST PASTAS)
    string(APPEND erros "\n  src/${arquivo}: the folder '${pasta}' is not in the map of layers")
    continue()
  endif()
  file(STRINGS "${RAIZ}/${arquivo}" linhas REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(linha IN LISTS linhas)
    if(pasta STREQUAL "platform" AND linha MATCHES "<Q")
      string(APPEND erros "\n  src/${arquivo}: the platform seam includes Qt: ${linha}")
    endif()
    if(NOT linha MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(cabecalho "${CMAKE_MATCH_1}")
    get_filename_component(incluida "${cabecalho}" DIRECTORY)
    if(incluida STREQUAL "" OR incluida STREQUAL pasta OR pasta STREQUAL "")
      continue()  # the folder's own headers; main.cpp takes anything
    endif()
    if(NOT incluida IN_LIST PODE_${pasta})
      regra("${pasta}" r)
      string(APPEND erros "\n  src/${arquivo} includes \"${cabecalho}\": ${r}")
    endif()
  endforeach()
endforeach()

# The libraries keep the same map: a folder's CMakeLists.txt links no library of a folder it
# may not include (vvz_<folder>; the windows' vvz_gui and the flags are no layer's).
foreach(pasta IN LISTS PASTAS)
  if(NOT EXISTS "${RAIZ}/${pasta}/CMakeLists.txt")
    continue()
  endif()
  file(READ "${RAIZ}/${pasta}/CMakeLists.txt" texto)
  string(REGEX MATCHALL "target_link_libraries\\([^)]*\\)" chamadas "${texto}")
  foreach(chamada IN LISTS chamadas)
    string(REGEX MATCHALL "vvz_[a-z]+" alvos "${chamada}")
    list(POP_FRONT alvos alvo)  # the library being linked
    foreach(usada IN LISTS alvos)
      string(REGEX REPLACE "^vvz_" "" camada "${usada}")
      if(camada IN_LIST PASTAS AND NOT camada STREQUAL pasta AND NOT camada IN_LIST PODE_${pasta})
        regra("${pasta}" r)
        string(APPEND erros "\n  src/${pasta}/CMakeLists.txt: ${alvo} links ${usada}: ${r}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(erros)
  message(FATAL_ERROR "Includes or links against the map of layers:${erros}")
endif()
list(LENGTH arquivos total)
message(STATUS "${total} files: every include and link keeps to the map of layers")
