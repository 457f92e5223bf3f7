# The compilers and tools of a Debian build root (scripts/release.sh), which
# run inside the root (chroot) through the wrappers that the script writes to
# VORN_ROOT_TOOLS. Configured with
#   -DVORN_ROOT=ROOT-FOLDER -DVORN_ROOT_TOOLS=WRAPPERS-FOLDER
#   -DVORN_ROOT_PROCESSOR=x86_64|aarch64 -DVORN_ROOT_CROSS=ON|OFF
# (a cross build when the processor is not the host's: its programs run under
# qemu with the root's libraries).
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORN_ROOT VORN_ROOT_TOOLS VORN_ROOT_PROCESSOR VORN_ROOT_CROSS)

if(VORN_ROOT_CROSS)
    set(CMAKE_SYSTEM_NAME Linux)
    set(CMAKE_SYSTEM_PROCESSOR ${VORN_ROOT_PROCESSOR})
    set(CMAKE_LIBRARY_ARCHITECTURE ${VORN_ROOT_PROCESSOR}-linux-gnu)
    set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${VORN_ROOT_PROCESSOR} -L ${VORN_ROOT})
endif()

set(CMAKE_C_COMPILER ${VORN_ROOT_TOOLS}/cc)
set(CMAKE_CXX_COMPILER ${VORN_ROOT_TOOLS}/c++)
foreach(tool ar ranlib strip nm objcopy objdump readelf)
    string(TOUPPER "${tool}" name)
    set(CMAKE_${name} ${VORN_ROOT_TOOLS}/${tool} CACHE FILEPATH "")
endforeach()
set(PKG_CONFIG_EXECUTABLE ${VORN_ROOT_TOOLS}/pkg-config CACHE FILEPATH "")

# No run path into the root's folder: the binaries find their libraries where
# the system keeps them, in the root as on a user's machine.
set(CMAKE_SKIP_RPATH ON)

# Libraries, headers and packages from the root only; programs from the host.
set(CMAKE_FIND_ROOT_PATH ${VORN_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
