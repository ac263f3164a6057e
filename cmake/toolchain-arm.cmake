# Cross-compiles for a Debian ARM architecture with Debian's cross toolchain and
# the target's multiarch libraries (see scripts/cross, which installs both):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm.cmake -DBRELKO_ARCH=arm64
#
# BRELKO_ARCH is arm64 or armhf. Programs built here run on this machine through
# qemu-user: ctest and the tests' child programs go through the emulator wrapper.
set(BRELKO_ARCH "arm64" CACHE STRING "Debian architecture to build for (arm64 or armhf)")
# try_compile projects read this file again: they must build for the same architecture.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRELKO_ARCH)

if(BRELKO_ARCH STREQUAL "arm64")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(BRELKO_TRIPLET aarch64-linux-gnu)
  set(BRELKO_QEMU qemu-aarch64)
elseif(BRELKO_ARCH STREQUAL "armhf")
  set(CMAKE_SYSTEM_PROCESSOR armv7l)
  set(BRELKO_TRIPLET arm-linux-gnueabihf)
  set(BRELKO_QEMU qemu-arm)
  # Debian's armhf baseline is ARMv7 with VFPv3-D16 and no NEON; boards we target all
  # have NEON, so the vector paths are built in rather than left to the baseline.
  # -Wno-psabi: GCC notes on every std::vector of a struct that its passing changed in
  # GCC 7.1; nothing built with an older compiler is linked here.
  set(CMAKE_C_FLAGS_INIT "-mfpu=neon -Wno-psabi")
  set(CMAKE_CXX_FLAGS_INIT "-mfpu=neon -Wno-psabi")
else()
  message(FATAL_ERROR "BRELKO_ARCH must be arm64 or armhf, not '${BRELKO_ARCH}'")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${BRELKO_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${BRELKO_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${BRELKO_TRIPLET})

# Headers and libraries of the target only; the build's own tools come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${BRELKO_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config must read the target's .pc files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${BRELKO_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# qemu-user runs the programs with the target's multiarch loader and libraries
# (/lib/ld-linux-*, /lib/TRIPLET, from the :ARCH packages). Not with -L /usr/TRIPLET:
# that loader comes from the cross toolchain's libc, a different Debian revision than
# the multiarch libc it would load, and their private loader state differs, so the
# child of every fork() hangs (arm64) or crashes (armhf). "-L /" keeps qemu from
# looking in its default prefix, which some guides point at /usr/TRIPLET.
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRELKO_QEMU} -L /)
