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

# Registers a GoogleTest program with CTest. Natively each test case is its own CTest test. A cross
# build runs the program whole under the emulator instead: listing its cases would start the
# emulator at build time, and a cold Wine outlasts the discovery's timeout.
function(larkspur_add_gtest target)
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    else()
        gtest_discover_tests(${target})
    endif()
endfunction()
