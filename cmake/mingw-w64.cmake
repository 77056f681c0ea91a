# Cross build of the Windows product with the MinGW-w64 posix-threads toolchain.
# OSTMERROW_MINGW_ARCH selects x86_64 (default) or i686.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT OSTMERROW_MINGW_ARCH)
  set(OSTMERROW_MINGW_ARCH x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${OSTMERROW_MINGW_ARCH})
set(TOOLCHAIN_PREFIX ${OSTMERROW_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages of the build machine (its GoogleTest, say) are no Windows libraries.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests run under Wine, in a prefix of the build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ${OSTMERROW_MINGW_ARCH})
