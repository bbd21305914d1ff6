# Installs the build tree into a scratch prefix, then builds and runs C
# consumers with pkg-config (the README's example and a host of the
# components among them) and CMake consumers with find_package(vorel), and
# checks that the installed libraries define no symbol twice.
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
# A static library (BUILD_SHARED_LIBS=OFF) links with its private libraries.
get_filename_component(libdir ${pcdir} DIRECTORY)
set(static)
if(NOT EXISTS ${libdir}/libvorel.so)
  set(static --static)
endif()
execute_process(COMMAND pkg-config --cflags --libs ${static} vorel OUTPUT_VARIABLE flags RESULT_VARIABLE rc
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know vorel")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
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
# prints is the one it finds for the example's frame ("2vuy", flags 2, "BYRy",
# 64x2).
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
if(NOT layouts MATCHES "2vuy flags 2 \"BYRy\" 64x2: ([0-9]+) bytes")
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

# The component bundle, through pkg-config's vorel_components: C programs
# on the installed headers, under AddressSanitizer (its leak check covers
# the bundle's allocations too). components.c opens every component, asks
# its version and closes it; host.c, the README's host, codes a frame
# through a compressor and decodes it through the decompressor its
# description names, the same image back and nothing left alive.
foreach(header components.h host_control.h)
  if(NOT EXISTS ${PREFIX}/include/vorel/${header})
    message(FATAL_ERROR "header not installed as <vorel/${header}>")
  endif()
endforeach()
execute_process(COMMAND pkg-config --cflags --libs vorel_components OUTPUT_VARIABLE componentFlags
                RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know vorel_components")
endif()
separate_arguments(componentFlags UNIX_COMMAND "${componentFlags}")
foreach(program components host)
  execute_process(COMMAND cc -std=c99 -Wall -Wextra -Werror -fsanitize=address -fno-omit-frame-pointer
                          ${SOURCE_DIR}/${program}.c ${componentFlags} -Wl,-rpath,${libdir} -o ${WORK_DIR}/${program}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program}.c does not build on the installed headers")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1 ${WORK_DIR}/${program}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the component bundle fails ${program}.c:\n${out}${err}")
  endif()
  set(${program}_out "${out}")
endforeach()
string(REGEX MATCHALL "version 0x280" answers "${components_out}")
list(LENGTH answers count)
string(REGEX MATCH "([0-9]+) components" listed "${components_out}")
if(NOT listed OR NOT count EQUAL CMAKE_MATCH_1)
  message(FATAL_ERROR "not every component answered its version:\n${components_out}")
endif()
if(NOT host_out MATCHES "coded [0-9]+ bytes as \"Tul3\"\ndecoded: same image; 0 left alive")
  message(FATAL_ERROR "host.c does not report its round trip:\n${host_out}")
endif()

# No symbol is defined by both installed libraries (the shared ones' dynamic
# symbols, a static library's global ones), and the bundle exports exactly
# the functions its two headers declare.
function(defined_symbols library out)
  if(library MATCHES "[.]a$")
    execute_process(COMMAND nm --defined-only -g ${library} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  else()
    execute_process(COMMAND nm -D --defined-only ${library} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm cannot read ${library}")
  endif()
  string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" entries "${listing}")
  list(TRANSFORM entries REPLACE "^[0-9a-f]+ [A-Za-z] " "")
  list(REMOVE_DUPLICATES entries)
  set(${out} ${entries} PARENT_SCOPE)
endfunction()
file(GLOB codecLibrary ${libdir}/libvorel.so.*.*.* ${libdir}/libvorel.a)
file(GLOB bundleLibrary ${libdir}/libvorel_components.so.*.*.*)
list(LENGTH codecLibrary codecCount)
list(LENGTH bundleLibrary bundleCount)
if(NOT codecCount EQUAL 1 OR NOT bundleCount EQUAL 1)
  message(FATAL_ERROR "the installed libraries are not libvorel and libvorel_components: ${codecLibrary} ${bundleLibrary}")
endif()
defined_symbols(${codecLibrary} codecSymbols)
defined_symbols(${bundleLibrary} bundleSymbols)
set(twice)
foreach(symbol ${bundleSymbols})
  list(FIND codecSymbols ${symbol} at)
  if(NOT at EQUAL -1)
    list(APPEND twice ${symbol})
  endif()
endforeach()
if(twice)
  message(FATAL_ERROR "defined by both libvorel and libvorel_components: ${twice}")
endif()
set(declared)
foreach(header components.h host_control.h)
  file(STRINGS ${PREFIX}/include/vorel/${header} lines)
  foreach(line ${lines})
    # (One test a branch: a failed MATCHES clears the other's match.)
    if(line MATCHES "^VOREL_HOST_API [^(]*[ *]([A-Za-z_][A-Za-z0-9_]*)\\(")
      list(APPEND declared ${CMAKE_MATCH_1})
    elseif(line MATCHES "^VOREL_COMPONENT_ENTRY\\(([A-Za-z0-9_]+)\\)")
      list(APPEND declared ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
list(SORT declared)
list(SORT bundleSymbols)
if(NOT declared STREQUAL bundleSymbols)
  message(FATAL_ERROR "the bundle exports\n  ${bundleSymbols}\nand its headers declare\n  ${declared}")
endif()

# find_package consumers, C programs of a C-only project: consumer.c and
# the README's round trip on vorel::vorel, host.c on vorel::components.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/cmake_consumer -DCMAKE_PREFIX_PATH=${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "find_package(vorel) fails")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/cmake_consumer RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "CMake consumer does not build:\n${out}${err}")
endif()
foreach(program consumer round_trip host)
  execute_process(COMMAND ${WORK_DIR}/cmake_consumer/${program} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "CMake consumer ${program} fails: ${out}")
  endif()
endforeach()
