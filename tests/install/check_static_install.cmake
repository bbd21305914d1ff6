# The static library as a user builds it (-DBUILD_SHARED_LIBS=OFF): the
# source tree configured again with the option, the default build made
# from this build's objects wherever this build compiled them alike
# (reuse_object.cmake as the compiler launcher; anything else compiles),
# then installed and checked as check_install.cmake checks the shared
# library: pkg-config --static, a C-only CMake project linking vorel::vorel
# through find_package (the README's round trip among its programs), and
# the component bundle, still a shared library.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(STATIC_BUILD ${WORK_DIR}/build)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/../.. -B ${STATIC_BUILD} -G ${GENERATOR}
                        -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DVOREL_WERROR=${WERROR}
                        -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
                        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_C_FLAGS=${C_FLAGS}"
                        "-DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_COMMAND};-DFROM=${BUILD_DIR};-DTO=${STATIC_BUILD};-P;${SOURCE_DIR}/reuse_object.cmake;--"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the source tree does not configure with BUILD_SHARED_LIBS=OFF:\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${STATIC_BUILD} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the static build fails:\n${out}${err}")
endif()
if(NOT EXISTS ${STATIC_BUILD}/libvorel.a OR EXISTS ${STATIC_BUILD}/libvorel.so)
  message(FATAL_ERROR "BUILD_SHARED_LIBS=OFF does not build libvorel as a static library alone")
endif()
set(BUILD_DIR ${STATIC_BUILD})
set(WORK_DIR ${WORK_DIR}/check)
include(${CMAKE_CURRENT_LIST_DIR}/check_install.cmake)
