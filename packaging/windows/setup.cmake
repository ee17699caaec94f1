# The setup program for Windows users, made with NSIS from packaging/windows/larkspur.nsi, with
# warnings as errors: larkspur-<version>-setup.exe beside the zip. It packs larkspur.exe stripped of
# its symbols, as the zip does, and the same README.txt.
find_program(LARKSPUR_MAKENSIS makensis REQUIRED)

set(LARKSPUR_SETUP_PROGRAM ${CMAKE_BINARY_DIR}/packaging/setup/larkspur.exe)
add_custom_command(OUTPUT ${LARKSPUR_SETUP_PROGRAM}
    COMMAND ${CMAKE_STRIP} -o ${LARKSPUR_SETUP_PROGRAM} $<TARGET_FILE:larkspur>
    DEPENDS larkspur
    VERBATIM)

# Adds `target`, built with everything, that makes the setup program `setup` for `program` as
# version `version` (four numbers).
function(larkspur_add_setup target setup version program)
    set(script ${PROJECT_SOURCE_DIR}/packaging/windows/larkspur.nsi)
    add_custom_command(OUTPUT ${setup}
        COMMAND ${LARKSPUR_MAKENSIS} -WX -V2 -DLARKSPUR_VERSION=${version}
            -DLARKSPUR_PROGRAM=${program} -DLARKSPUR_README=${PROJECT_BINARY_DIR}/app/README.txt
            -DLARKSPUR_ICON=${LARKSPUR_ICON} -DLARKSPUR_SETUP=${setup} ${script}
        DEPENDS ${script} ${program} ${PROJECT_BINARY_DIR}/app/README.txt ${LARKSPUR_ICON}
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${setup})
    add_dependencies(${target} larkspur_icon)
endfunction()

larkspur_add_setup(larkspur_setup ${CMAKE_BINARY_DIR}/larkspur-${PROJECT_VERSION}-setup.exe
                   ${PROJECT_VERSION} ${LARKSPUR_SETUP_PROGRAM})
