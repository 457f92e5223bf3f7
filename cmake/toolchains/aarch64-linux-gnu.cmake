# Cross-compiles for 64-bit ARM Linux with Debian's aarch64-linux-gnu GCC
# against the multiarch :arm64 development packages, and runs what it builds
# (tests, test discovery) under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The multiarch libraries sit in the host's own /usr; only the target's
# libraries and pkg-config files must be picked.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The programs run against the multiarch :arm64 C and C++ libraries, with
# their own loader. (The cross toolchain's copies in /usr/aarch64-linux-gnu
# are an older glibc build: its loader with the multiarch libc hangs in the
# first thread a program starts.)
find_program(VORN_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VORN_QEMU_AARCH64}")
