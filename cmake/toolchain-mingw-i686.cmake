# Cross build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686).
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(_amb_triplet i686-w64-mingw32)

# The posix thread model: the C++ runtime's threads come from winpthreads,
# linked statically like the rest of the runtime.
find_program(CMAKE_CXX_COMPILER NAMES ${_amb_triplet}-g++-posix ${_amb_triplet}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${_amb_triplet}-gcc-posix ${_amb_triplet}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_amb_triplet}-windres REQUIRED)
set(CMAKE_AR ${_amb_triplet}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_amb_triplet}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${_amb_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 arithmetic, so single and double roundings match the native build
# (x87 would keep intermediates in extended precision).
# M_PI and friends as glibc gives them; no min/max macros from windows.h.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -D_USE_MATH_DEFINES -DNOMINMAX")
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
# Only system DLLs at run time: the C and C++ runtimes are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run under Wine.
find_program(AMB_WINE NAMES wine)
if(AMB_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${AMB_WINE})
endif()
