# Cross build of the Windows x86-64 module on Debian with MinGW-w64 (posix threads, so that
# std::thread and std::mutex exist). BRACKENVOX_MINGW_DEPS names the prefix that holds the static
# libpng, libjpeg and Expat built for MinGW (scripts/setup-windows-deps.sh makes it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(BRACKENVOX_MINGW_DEPS "" CACHE PATH "Prefix with the static libraries built for MinGW")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${BRACKENVOX_MINGW_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only: an import library would make the module need a MinGW DLL beside it.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# The C and C++ runtimes (and winpthreads) linked in: the module and the test programs then
# import only Windows system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The module ships without its debugging symbols.
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -s")
