# Toolchain file for 64-bit Windows programs, cross-built on Debian with MinGW-w64 and run with Wine:
#
#   scripts/windows-deps                 # SDL, FreeType and SDL_ttf built for Windows, once
#   cmake -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# The libraries are found in VELORINTH_WINDOWS_PREFIX (the same default as scripts/windows-deps).
# Programs link the MinGW runtime as DLLs; PREFIX/bin holds them and every other DLL a program
# needs, so Wine runs one with WINEPATH=PREFIX/bin in its environment (tests set it with
# set_tests_properties(... ENVIRONMENT "WINEPATH=...")), or with the DLLs copied beside it.
set(CMAKE_SYSTEM_NAME Windows)  # which also makes executables end in .exe
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: the project uses std::thread and std::mutex, which the win32 variants of
# Debian's MinGW compilers lack.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(DEFINED ENV{VELORINTH_WINDOWS_PREFIX})
  set(_velorinth_prefix "$ENV{VELORINTH_WINDOWS_PREFIX}")
else()
  set(_velorinth_prefix "$ENV{HOME}/.cache/velorinth/mingw-w64")
endif()
set(VELORINTH_WINDOWS_PREFIX "${_velorinth_prefix}" CACHE PATH "Prefix made by scripts/windows-deps")
# try_compile projects read this file again, without the cache: pass the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELORINTH_WINDOWS_PREFIX)

# Libraries and headers come only from the prefix and MinGW's own tree; programs (pkg-config, the
# code generators, Wine) from the host.
set(CMAKE_FIND_ROOT_PATH "${VELORINTH_WINDOWS_PREFIX}" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host's pkg-config then reads only the prefix's .pc files (sdl, SDL_ttf, freetype2), never the
# host's own Linux SDL. Their paths are absolute already, so no sysroot is prepended.
set(ENV{PKG_CONFIG_LIBDIR} "${VELORINTH_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# ctest and add_custom_command run the programs through Wine. The first Wine process starts a
# wineserver (and services), which inherit ctest's output pipe: ctest then waits until they quit,
# about 2 s after the test, or forever for a persistent one. Start it beforehand with its output
# elsewhere (`wineserver -p30 >/dev/null 2>&1; wine64 wineboot >/dev/null 2>&1`) and a Wine test
# takes 0.1 s. Debian 12 and 13 keep the 64-bit loader off PATH, in /usr/lib/wine/wine64; a Wine
# without one has a single `wine` for both, so either is taken.
find_program(VELORINTH_WINE NAMES wine64 wine PATHS /usr/lib/wine DOC "Wine, to run Windows programs")
if(VELORINTH_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VELORINTH_WINE}")
endif()
