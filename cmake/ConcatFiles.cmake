# Script mode: writes the files of INPUTS (a ;-list), one after the other,
# to OUTPUT.  Used for definition files that are put together from shared
# pieces at build time.
file(WRITE ${OUTPUT} "")
foreach(input ${INPUTS})
  file(READ ${input} content)
  file(APPEND ${OUTPUT} "${content}")
endforeach()
