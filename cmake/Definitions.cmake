# Helpers that put definition files into the staged tree.
#
#   tesvan_stage_file(SOURCE src DEST dir [NAME name])
#       copies a text definition file as it is.
#   tesvan_compile_def(TOOL tool SOURCE src DEST dir NAME name)
#       runs one of the compilers in tools/ as `tool SOURCE OUTPUT`.
#
# Every staged file is a dependency of the `defs` target, which is built by default.

add_custom_target(defs ALL)

function(tesvan_stage_file)
  cmake_parse_arguments(A "" "SOURCE;DEST;NAME" "" ${ARGN})
  if(NOT A_NAME)
    get_filename_component(A_NAME ${A_SOURCE} NAME)
  endif()
  set(out ${A_DEST}/${A_NAME})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${A_DEST}
    COMMAND ${CMAKE_COMMAND} -E copy ${A_SOURCE} ${out}
    DEPENDS ${A_SOURCE}
    COMMENT "Staging ${A_NAME}")
  string(MAKE_C_IDENTIFIER "stage_${out}" tgt)
  add_custom_target(${tgt} DEPENDS ${out})
  add_dependencies(defs ${tgt})
endfunction()

function(tesvan_compile_def)
  cmake_parse_arguments(A "" "TOOL;SOURCE;DEST;NAME" "" ${ARGN})
  set(out ${A_DEST}/${A_NAME})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${A_DEST}
    COMMAND $<TARGET_FILE:${A_TOOL}> ${A_SOURCE} ${out}
    DEPENDS ${A_SOURCE} ${A_TOOL}
    COMMENT "Compiling ${A_NAME}")
  string(MAKE_C_IDENTIFIER "def_${out}" tgt)
  add_custom_target(${tgt} DEPENDS ${out})
  add_dependencies(defs ${tgt})
endfunction()
