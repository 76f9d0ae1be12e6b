# Cross build for the host's platform: 32-bit Windows, with mingw-w64 (i686).
#
# The posix flavour of the compilers is used because the kernel and the tests
# use std::mutex and std::thread, which the win32 flavour of this GCC lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ILBM_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ILBM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ILBM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ILBM_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL ${ILBM_MINGW_PREFIX}-dlltool)
set(CMAKE_OBJDUMP ${ILBM_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${ILBM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
