# Cross build for the hand-held: an ARM920T-class processor without floating-point
# hardware, Debian's arm-linux-gnueabi compiler, libraries from a sysroot made by
# scripts/console-sysroot (pass -DVANTOREL_SYSROOT=DIR).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

set(VANTOREL_SYSROOT "" CACHE PATH "Directory holding the unpacked armel libraries")
# CMake's own compiler checks read this file again in a fresh project.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTOREL_SYSROOT)
if(NOT VANTOREL_SYSROOT)
  message(FATAL_ERROR "Set VANTOREL_SYSROOT to the directory made by scripts/console-sysroot")
endif()
set(_triplet arm-linux-gnueabi)

# Soft float; the game's arithmetic exactly as written (no contraction, no fast-math).
set(CMAKE_CXX_FLAGS_INIT "-marm -march=armv4t -mtune=arm920t -mfloat-abi=soft -ffp-contract=off -fno-fast-math -fno-pie")
set(CMAKE_C_FLAGS_INIT "${CMAKE_CXX_FLAGS_INIT}")
# The C++ runtime goes into the binary (a device has its own C and SDL libraries, not
# this compiler's libstdc++). Every symbol must resolve, through the libraries the
# sysroot's ones need in turn.
set(_libdirs ${VANTOREL_SYSROOT}/lib/${_triplet} ${VANTOREL_SYSROOT}/usr/lib/${_triplet} ${VANTOREL_SYSROOT}/usr/lib/${_triplet}/pulseaudio)
string(REPLACE ";" ":" _libdirs "${_libdirs}")
set(_rpath_link "-Wl,-rpath-link,${_libdirs}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-no-pie -static-libstdc++ -static-libgcc -Wl,--no-undefined -Wl,--no-allow-shlib-undefined ${_rpath_link}")

set(CMAKE_FIND_ROOT_PATH "${VANTOREL_SYSROOT}" /usr/${_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the sysroot's files and prefixes their paths with it.
set(ENV{PKG_CONFIG_LIBDIR} "${VANTOREL_SYSROOT}/usr/lib/${_triplet}/pkgconfig:${VANTOREL_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VANTOREL_SYSROOT}")
set(ENV{PKG_CONFIG_PATH} "")
