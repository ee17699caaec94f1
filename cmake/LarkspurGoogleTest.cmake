# GoogleTest as an installed library where there is one; otherwise built here from the sources the
# distribution packages (googletest), as a cross build must, since the host's library is no use to
# it. No download either way.
find_package(GTest CONFIG QUIET)
if(NOT GTest_FOUND)
    set(LARKSPUR_GOOGLETEST_SOURCE_DIR /usr/src/googletest
        CACHE PATH "GoogleTest sources, built when no GoogleTest library is installed")
    if(NOT EXISTS ${LARKSPUR_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
        message(FATAL_ERROR "No GoogleTest library installed and no sources in "
                            "${LARKSPUR_GOOGLETEST_SOURCE_DIR}: install googletest")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${LARKSPUR_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_deps/googletest
                     EXCLUDE_FROM_ALL SYSTEM)
    foreach(target gtest gtest_main)
        set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
        if(NOT TARGET GTest::${target})
            add_library(GTest::${target} ALIAS ${target})
        endif()
    endforeach()
endif()
include(GoogleTest)

# Registers a GoogleTest program with CTest: the one way every test program is registered.
# Natively each test case is its own CTest test, listed by running the program after it is built.
# A cross build runs the program whole under the emulator instead: listing its cases would start
# a Windows program at build time, and a cold Wine outlasts the listing's timeout.
#   larkspur_add_gtest(target [DISCOVERY_TIMEOUT seconds] [PROPERTIES name value ...])
function(larkspur_add_gtest target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DISCOVERY_TIMEOUT" "PROPERTIES")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "larkspur_add_gtest(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
        if(arg_PROPERTIES)
            set_tests_properties(${target} PROPERTIES ${arg_PROPERTIES})
        endif()
        return()
    endif()
    set(options)
    if(arg_DISCOVERY_TIMEOUT)
        list(APPEND options DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT})
    endif()
    if(arg_PROPERTIES)
        list(APPEND options PROPERTIES ${arg_PROPERTIES})
    endif()
    _gtest_discover_tests(${target} ${options})
endfunction()

# Nothing but larkspur_add_gtest may list a program's tests: a direct call would work natively and
# break only the cross build, and only on a machine whose Wine is cold.
function(gtest_discover_tests target)
    message(FATAL_ERROR
        "gtest_discover_tests(${target}) in ${CMAKE_CURRENT_LIST_FILE}: register test programs "
        "with larkspur_add_gtest(${target} ...) instead, which does not start the program at "
        "build time in a cross build.")
endfunction()
