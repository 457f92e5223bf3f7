# The section kernel's wider x86-64 paths: each compiles in its own source file
# with its own instruction-set flags, and runs only where the processor has
# that set (chosen at run time). Everything else keeps the baseline, so the
# plug-in still runs on any x86-64 processor. Where the target is not x86-64
# (arm64, including the arm64 half of a universal macOS build) the files
# compile to a stub.
#
# No FMA flag: the paths must round exactly as the framework's filter does.
function(vorn_add_kernel_path_flags source set)
    if(MSVC)
        if(CMAKE_SIZEOF_VOID_P EQUAL 8 AND CMAKE_SYSTEM_PROCESSOR MATCHES "AMD64|x86_64|x64")
            set(flags_AVX2 /arch:AVX2)
            set(flags_AVX512 /arch:AVX512)
        endif()
    elseif(APPLE)
        # One compiler call builds both halves of a universal binary: the flags
        # may only reach the x86-64 half.
        set(flags_AVX2 -Xarch_x86_64 -mavx2)
        set(flags_AVX512 -Xarch_x86_64 -mavx512f)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
        set(flags_AVX2 -mavx2)
        set(flags_AVX512 -mavx512f)
        if(MINGW)
            # MinGW's GCC keeps 16-byte stack alignment on Windows and may spill
            # wide registers with aligned moves; the assembler turns them into
            # unaligned ones, which cost the same on aligned data.
            list(APPEND flags_AVX2 -Wa,-muse-unaligned-vector-move)
            list(APPEND flags_AVX512 -Wa,-muse-unaligned-vector-move)
        endif()
    endif()
    set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${flags_${set}})
endfunction()
