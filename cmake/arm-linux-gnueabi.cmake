# Cross build for the hand-held: an ARM9 processor without floating-point hardware,
# Debian's arm-linux-gnueabi compiler (its C library is built for ARMv5TE, EABI), every
# library static from the prefix made by scripts/console-deps (pass
# -DVANTOREL_CONSOLE_PREFIX=DIR). The programs are linked fully statically: no dynamic
# loader, no shared library, no run path.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

set(VANTOREL_CONSOLE_PREFIX "" CACHE PATH "Prefix of the static libraries built by scripts/console-deps")
# CMake's own compiler checks read this file again in a fresh project.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTOREL_CONSOLE_PREFIX)
if(NOT VANTOREL_CONSOLE_PREFIX)
  message(FATAL_ERROR "Set VANTOREL_CONSOLE_PREFIX to the prefix made by scripts/console-deps")
endif()
set(_triplet arm-linux-gnueabi)

# Soft float; the game's arithmetic exactly as written (no contraction, no fast-math).
set(CMAKE_CXX_FLAGS_INIT "-marm -march=armv5te -mtune=arm926ej-s -mfloat-abi=soft -ffp-contract=off -fno-fast-math -fno-pie")
set(CMAKE_C_FLAGS_INIT "${CMAKE_CXX_FLAGS_INIT}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -no-pie -Wl,--no-undefined")

set(CMAKE_FIND_ROOT_PATH "${VANTOREL_CONSOLE_PREFIX}" /usr/${_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# pkg-config reads only the prefix's files (they name the whole static link).
set(ENV{PKG_CONFIG_LIBDIR} "${VANTOREL_CONSOLE_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")
