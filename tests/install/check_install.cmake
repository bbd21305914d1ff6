# Installs the build tree into a scratch prefix, then builds and runs C
# consumers with pkg-config (the README's example among them) and a CMake
# consumer with find_package(vorel).
file(REMOVE_RECURSE ${WORK_DIR})
set(PREFIX ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
if(NOT EXISTS ${PREFIX}/include/vorel/codec_api.h)
  message(FATAL_ERROR "header not installed as <vorel/codec_api.h>")
endif()

# pkg-config consumer.
file(GLOB_RECURSE pcfiles ${PREFIX}/*/vorel.pc)
list(GET pcfiles 0 pc)
get_filename_component(pcdir ${pc} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pcdir})
execute_process(COMMAND pkg-config --cflags --libs vorel OUTPUT_VARIABLE flags RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know vorel")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
get_filename_component(libdir ${pcdir} DIRECTORY)
execute_process(COMMAND cc -std=c99 -Wall -Werror ${SOURCE_DIR}/consumer.c ${flags} -Wl,-rpath,${libdir} -o ${WORK_DIR}/consumer_pc
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "C consumer does not build through pkg-config")
endif()
execute_process(COMMAND ${WORK_DIR}/consumer_pc RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "C consumer built through pkg-config fails")
endif()

# The README's round-trip example, built through pkg-config without an rpath
# and found at run time through LD_LIBRARY_PATH; the README shows the file
# as it stands.
execute_process(COMMAND cc -std=c99 -Wall -Wextra -Werror ${SOURCE_DIR}/round_trip.c ${flags} -o ${WORK_DIR}/round_trip
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the README's round-trip example does not build")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK_DIR}/round_trip
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the README's round-trip example fails: ${out}")
endif()

# Every built family's native layouts round trip in a C program written from
# the header and the README, which checks each frame's length by the
# header's rule against the frame itself; the length the README's example
# prints is the one it finds for the example's frame ("2vuy", "BYRy", 64x2).
execute_process(COMMAND cc -std=c99 -Wall -Wextra -Werror ${SOURCE_DIR}/native_layouts.c ${flags} -Wl,-rpath,${libdir}
                        -o ${WORK_DIR}/native_layouts
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "native_layouts.c does not build through pkg-config")
endif()
execute_process(COMMAND ${WORK_DIR}/native_layouts RESULT_VARIABLE rc OUTPUT_VARIABLE layouts)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the native layouts do not round trip:\n${layouts}")
endif()
if(NOT out MATCHES "encode 0: ([0-9]+) bytes")
  message(FATAL_ERROR "the README's round-trip example prints no length: ${out}")
endif()
set(printed ${CMAKE_MATCH_1})
if(NOT layouts MATCHES "2vuy \"BYRy\" 64x2: ([0-9]+) bytes")
  message(FATAL_ERROR "native_layouts.c gives no length for the README's frame:\n${layouts}")
endif()
if(NOT printed EQUAL CMAKE_MATCH_1)
  message(FATAL_ERROR "the README's round-trip example prints ${printed} bytes; the frame is ${CMAKE_MATCH_1}")
endif()
file(READ ${SOURCE_DIR}/round_trip.c example)
file(READ ${SOURCE_DIR}/../../README.md readme)
string(REGEX REPLACE "\n([^\n])" "\n    \\1" indented "${example}")
string(FIND "${readme}" "    ${indented}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md does not show tests/install/round_trip.c as it stands")
endif()

# The component bundle: a C program on the installed headers opens every
# component, asks its version and closes it, with nothing left alive, under
# AddressSanitizer (its leak check covers the bundle's allocations too).
foreach(header components.h host_control.h)
  if(NOT EXISTS ${PREFIX}/include/vorel/${header})
    message(FATAL_ERROR "header not installed as <vorel/${header}>")
  endif()
endforeach()
execute_process(COMMAND cc -std=c99 -Wall -Wextra -Werror -fsanitize=address -fno-omit-frame-pointer
                        ${SOURCE_DIR}/components.c -I${PREFIX}/include -L${libdir} -lvorel_components
                        -Wl,-rpath,${libdir} -o ${WORK_DIR}/components
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "components.c does not build on the installed headers")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1 ${WORK_DIR}/components
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the component bundle fails its outside check:\n${out}${err}")
endif()
string(REGEX MATCHALL "version 0x280" answers "${out}")
list(LENGTH answers count)
if(NOT count EQUAL 21)
  message(FATAL_ERROR "not every component answered its version:\n${out}")
endif()

# find_package consumer.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/cmake_consumer -DCMAKE_PREFIX_PATH=${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "find_package(vorel) fails")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/cmake_consumer RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "CMake consumer does not build")
endif()
execute_process(COMMAND ${WORK_DIR}/cmake_consumer/consumer RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "CMake consumer fails")
endif()
