# Registers an end-to-end run with CTest: the one way every script that drives the real programs
# is registered. The script, a path from the calling folder, is run by bash with ARGS after it.
# SKIPS: the script ends with 77 where the machine lacks what the run needs, which CTest shows as
# a skip. RUN_SERIAL: the run changes something the whole machine shares (the Wine display's
# layout, its prefix), so that nothing runs beside it.
#   larkspur_add_end_to_end(<name> <script> [TIMEOUT seconds] [SKIPS] [RUN_SERIAL]
#                           [ENVIRONMENT variable=value ...] [ARGS argument ...])
function(larkspur_add_end_to_end name script)
    cmake_parse_arguments(PARSE_ARGV 2 arg "SKIPS;RUN_SERIAL" "TIMEOUT" "ENVIRONMENT;ARGS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR
            "larkspur_add_end_to_end(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${arg_ARGS})
    set(properties)
    if(arg_TIMEOUT)
        list(APPEND properties TIMEOUT ${arg_TIMEOUT})
    endif()
    if(arg_SKIPS)
        list(APPEND properties SKIP_RETURN_CODE 77)
    endif()
    if(arg_RUN_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    if(properties)
        set_tests_properties(${name} PROPERTIES ${properties})
    endif()
    # A list of its own: among the others it would come apart into separate arguments.
    if(arg_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
endfunction()
