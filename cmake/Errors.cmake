# Error files: each program's numbered error texts are written as a text
# source in defs/ and compiled by tools/errc into the binary file the
# framework's error reader opens.
#
#   tesvan_errors(SOURCE src DEST dir NAME name)

function(tesvan_errors)
  cmake_parse_arguments(A "" "SOURCE;DEST;NAME" "" ${ARGN})
  tesvan_compile_def(TOOL errc SOURCE ${A_SOURCE} DEST ${A_DEST} NAME ${A_NAME})
endfunction()
