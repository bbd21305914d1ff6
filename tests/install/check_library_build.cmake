# Configures the source tree as the README's install commands do, on a
# machine without GoogleTest, and lists what the default build would make:
# the installed libraries (the codec and the component bundle) and nothing
# else (no test program, no tool). The
# commands are Ninja's, as in the README.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the README's configure fails without GoogleTest:\n${err}")
endif()
# The commands of the default target, none run: every file one of them
# writes, object files aside, is the library.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} -- -t commands all RESULT_VARIABLE rc
                OUTPUT_VARIABLE plan)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the default build cannot be listed:\n${plan}")
endif()
string(REGEX MATCHALL " -o [^ \n]+" outputs "${plan}")
list(FILTER outputs EXCLUDE REGEX "[.]o$")
if(NOT outputs MATCHES "libvorel[.]")
  message(FATAL_ERROR "the default build does not make the library:\n${plan}")
endif()
foreach(made ${outputs})
  if(NOT made MATCHES "^ -o libvorel(_components)?[.]")
    message(FATAL_ERROR "the default build makes more than the library:${made}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
