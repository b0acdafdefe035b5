# Runs "bench_convert --digest" (TOOL) and compares what it prints, line by
# line, with the committed digests (REF): a change that alters any conversion
# of the corpus fails here and names the conversions it alters. When the
# change is intended, refresh the file from the plain build:
#   build/test/tools/bench_convert --digest > tests/fixtures/conversion_digests.txt
cmake_minimum_required(VERSION 3.16)
execute_process(COMMAND ${TOOL} --digest RESULT_VARIABLE result OUTPUT_VARIABLE made ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} --digest failed (${result}): ${errors}")
endif()
file(READ ${REF} committed)
if(made STREQUAL committed)
  return()
endif()
string(REPLACE "\n" ";" made_lines "${made}")
string(REPLACE "\n" ";" committed_lines "${committed}")
set(report "")
foreach(line IN LISTS made_lines)
  if(NOT line STREQUAL "" AND NOT line IN_LIST committed_lines)
    string(APPEND report "\n  now:       ${line}")
  endif()
endforeach()
foreach(line IN LISTS committed_lines)
  if(NOT line STREQUAL "" AND NOT line IN_LIST made_lines)
    string(APPEND report "\n  committed: ${line}")
  endif()
endforeach()
if(report STREQUAL "")
  set(report "\n  the same lines in another order")
endif()
message(FATAL_ERROR "The conversions differ from ${REF}:${report}\n"
        "If the change of output is intended, refresh the file and commit it with the change:\n"
        "  build/test/tools/bench_convert --digest > tests/fixtures/conversion_digests.txt")
