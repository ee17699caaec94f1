# Cross build for 64-bit Windows with MinGW-w64. The posix thread model, because the win32 one
# has no std::mutex; a static runtime, so that the programs run without MinGW's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LARKSPUR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LARKSPUR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LARKSPUR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LARKSPUR_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LARKSPUR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine, and only when CTest runs them inside scripts/with-wine.sh; a build
# step that starts one fails with a message that names the fix.
find_program(LARKSPUR_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_CURRENT_LIST_DIR}/wine-emulator.sh)
