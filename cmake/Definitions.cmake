# Helpers that put definition files into the staged tree.
#
#   tesvan_stage_file(SOURCE src DEST dir [NAME name])
#       copies a text definition file as it is.
#   tesvan_compile_def(TOOL tool SOURCE src DEST dir NAME name)
#       runs one of the compilers in tools/ as `tool SOURCE OUTPUT`.
#   tesvan_menu(SOURCE src DEST dir NAME name)
#       a menu source (defs/README-menus.md) through tools/menuc.
#   tesvan_help(SOURCE src DEST dir NAME name)
#       a help source (described at the top of tools/helpc.cpp) through tools/helpc.
#   tesvan_errors(SOURCE src DEST dir NAME name)
#       a program's numbered error texts through tools/errc.
#   tesvan_form_file(SOURCE src DEST dir NAME name)
#       a program's form file: the standard dialog forms every program
#       shares (defs/shlib/standard.forms), then the program's own forms.
#   tesvan_joined_file(SOURCES src... DEST dir NAME name)
#       a text definition file put together from the sources, in order.
#   tesvan_msgs(SOURCE src DEST dir NAME name)
#       a keyed message source (described at the top of tools/msgc.cpp) through tools/msgc.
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

# The compiler-specific forms: the same arguments, all of them required.
function(_tesvan_compile_with tool caller)
  cmake_parse_arguments(A "" "SOURCE;DEST;NAME" "" ${ARGN})
  if(NOT A_SOURCE OR NOT A_DEST OR NOT A_NAME)
    message(FATAL_ERROR "${caller} needs SOURCE, DEST and NAME")
  endif()
  tesvan_compile_def(TOOL ${tool} SOURCE ${A_SOURCE} DEST ${A_DEST} NAME ${A_NAME})
endfunction()

function(tesvan_menu)
  _tesvan_compile_with(menuc tesvan_menu ${ARGN})
endfunction()

function(tesvan_help)
  _tesvan_compile_with(helpc tesvan_help ${ARGN})
endfunction()

function(tesvan_errors)
  _tesvan_compile_with(errc tesvan_errors ${ARGN})
endfunction()

set(TESVAN_STANDARD_FORMS ${CMAKE_SOURCE_DIR}/defs/shlib/standard.forms)

function(tesvan_form_file)
  cmake_parse_arguments(A "" "SOURCE;DEST;NAME" "" ${ARGN})
  if(NOT A_SOURCE OR NOT A_DEST OR NOT A_NAME)
    message(FATAL_ERROR "tesvan_form_file needs SOURCE, DEST and NAME")
  endif()
  set(out ${A_DEST}/${A_NAME})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${A_DEST}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} "-DINPUTS=${TESVAN_STANDARD_FORMS}\;${A_SOURCE}"
            -P ${CMAKE_SOURCE_DIR}/cmake/ConcatFiles.cmake
    DEPENDS ${TESVAN_STANDARD_FORMS} ${A_SOURCE} ${CMAKE_SOURCE_DIR}/cmake/ConcatFiles.cmake
    COMMENT "Putting together ${A_NAME}")
  string(MAKE_C_IDENTIFIER "forms_${out}" tgt)
  add_custom_target(${tgt} DEPENDS ${out})
  add_dependencies(defs ${tgt})
endfunction()

function(tesvan_joined_file)
  cmake_parse_arguments(A "" "DEST;NAME" "SOURCES" ${ARGN})
  if(NOT A_SOURCES OR NOT A_DEST OR NOT A_NAME)
    message(FATAL_ERROR "tesvan_joined_file needs SOURCES, DEST and NAME")
  endif()
  set(out ${A_DEST}/${A_NAME})
  string(REPLACE ";" "\\;" inputs "${A_SOURCES}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${A_DEST}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} "-DINPUTS=${inputs}"
            -P ${CMAKE_SOURCE_DIR}/cmake/ConcatFiles.cmake
    DEPENDS ${A_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/ConcatFiles.cmake
    COMMENT "Putting together ${A_NAME}")
  string(MAKE_C_IDENTIFIER "joined_${out}" tgt)
  add_custom_target(${tgt} DEPENDS ${out})
  add_dependencies(defs ${tgt})
endfunction()

function(tesvan_msgs)
  _tesvan_compile_with(msgc tesvan_msgs ${ARGN})
endfunction()

# A task program the main menu starts: built into the staged bin/ and
# reached from the definition directory too, where the launcher looks.
function(tesvan_task_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TESVAN_STAGE_BIN})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink ../../bin/$<TARGET_FILE_NAME:${target}>
            ${TESVAN_DEF_DIR}/$<TARGET_FILE_NAME:${target}>)
endfunction()
