# Compiling menu sources (defs/README-menus.md) into staged menu files.
#
#   tesvan_menu(SOURCE src DEST dir NAME name)
#       runs tools/menuc on src and stages the result as dir/name.

function(tesvan_menu)
  cmake_parse_arguments(A "" "SOURCE;DEST;NAME" "" ${ARGN})
  if(NOT A_SOURCE OR NOT A_DEST OR NOT A_NAME)
    message(FATAL_ERROR "tesvan_menu needs SOURCE, DEST and NAME")
  endif()
  tesvan_compile_def(TOOL menuc SOURCE ${A_SOURCE} DEST ${A_DEST} NAME ${A_NAME})
endfunction()
