# Runs the page's host program on PROJECT and `zev design PROJECT --json`, and compares the two
# files byte for byte; the host's lines on standard output must name every sewer.
#   cmake -DHOST=... -DZEV=... -DPROJECT=... -DFOLDER=... -P same_json.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${HOST} ${PROJECT} ${FOLDER}/host.json
  RESULT_VARIABLE code OUTPUT_VARIABLE printed ERROR_VARIABLE refused)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the host program exited with ${code}: ${refused}")
endif()
execute_process(COMMAND ${ZEV} design ${PROJECT} --json ${FOLDER}/zev.json --quiet
  RESULT_VARIABLE code ERROR_VARIABLE refused)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "zev design exited with ${code}: ${refused}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FOLDER}/host.json ${FOLDER}/zev.json
  RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the host's JSON differs from zev design --json: ${FOLDER}/host.json, "
                      "${FOLDER}/zev.json")
endif()
# One line a sewer: as many as the JSON has elements with a parent.
file(READ ${FOLDER}/zev.json json)
string(JSON elements LENGTH "${json}" elements)
math(EXPR sewers "${elements} - 1")
string(REGEX MATCHALL "sewer [0-9]+: [0-9]+ in, HGL [0-9.]+ ft at its manhole\n" lines "${printed}")
list(LENGTH lines shown)
if(NOT shown EQUAL sewers)
  message(FATAL_ERROR "the host printed ${shown} sewer lines for ${sewers} sewers:\n${printed}")
endif()
