# Compiling help sources (the format is described at the top of
# tools/helpc.cpp) into the binary help files the framework reads.
#
#   tesvan_help(SOURCE src DEST dir NAME name)
#       runs tools/helpc on src and stages the result as dir/name.

function(tesvan_help)
  cmake_parse_arguments(A "" "SOURCE;DEST;NAME" "" ${ARGN})
  if(NOT A_SOURCE OR NOT A_DEST OR NOT A_NAME)
    message(FATAL_ERROR "tesvan_help needs SOURCE, DEST and NAME")
  endif()
  tesvan_compile_def(TOOL helpc SOURCE ${A_SOURCE} DEST ${A_DEST} NAME ${A_NAME})
endfunction()
