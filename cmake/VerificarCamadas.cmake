# Fails when a source file includes a header from a folder above its own: the layers of src/,
# bottom to top, are the order below; a folder includes from its own folder and the folders
# under it, never sideways or up. The gui/ folders are one library, the windows, above every
# other folder; main.cpp, at the top, may include anything. The platform seam is plain C++.
#
#   cmake -DRAIZ=<src folder> -P VerificarCamadas.cmake

cmake_minimum_required(VERSION 3.25)

set(CAMADAS platform base engine net registry update data ui app)

if(NOT RAIZ)
  message(FATAL_ERROR "usage: cmake -DRAIZ=<src folder> -P VerificarCamadas.cmake")
endif()

# The layer of a folder of src/: its index in CAMADAS; every gui/ folder is the windows' layer
# above them; the top (main.cpp) is above everything. -1 for a folder that is not a layer.
function(nivel pasta saida)
  list(LENGTH CAMADAS n)
  if(pasta STREQUAL "")
    math(EXPR r "${n} + 1")
  elseif(pasta MATCHES "^([a-z]+)/gui$" AND CMAKE_MATCH_1 IN_LIST CAMADAS)
    set(r ${n})
  else()
    list(FIND CAMADAS "${pasta}" r)
  endif()
  set(${saida} ${r} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE arquivos RELATIVE "${RAIZ}" "${RAIZ}/*.h" "${RAIZ}/*.cpp" "${RAIZ}/*.h.in")
set(erros "")
foreach(arquivo IN LISTS arquivos)
  get_filename_component(pasta "${arquivo}" DIRECTORY)
  nivel("${pasta}" proprio)
  if(proprio LESS 0)
    string(APPEND erros "\n  ${arquivo}: the folder '${pasta}' is not a layer")
    continue()
  endif()
  file(STRINGS "${RAIZ}/${arquivo}" linhas REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(linha IN LISTS linhas)
    if(pasta STREQUAL "platform" AND linha MATCHES "<Q")
      string(APPEND erros "\n  ${arquivo}: the platform seam includes Qt: ${linha}")
    endif()
    if(NOT linha MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(cabecalho "${CMAKE_MATCH_1}")
    get_filename_component(incluida "${cabecalho}" DIRECTORY)
    if(incluida STREQUAL "" OR incluida STREQUAL pasta)
      continue()  # the folder's own headers
    endif()
    nivel("${incluida}" outro)
    set(gui_com_gui FALSE)
    if(pasta MATCHES "/gui$" AND incluida MATCHES "/gui$")
      set(gui_com_gui TRUE)
    endif()
    if(outro LESS 0 OR (outro GREATER_EQUAL proprio AND NOT gui_com_gui))
      string(APPEND erros "\n  ${arquivo} (${pasta}) includes ${cabecalho}: not a layer below")
    endif()
  endforeach()
endforeach()

if(erros)
  message(FATAL_ERROR "Includes that do not point down the layers (${CAMADAS}, gui):${erros}")
endif()
list(LENGTH arquivos total)
message(STATUS "${total} files: every include points down the layers")
