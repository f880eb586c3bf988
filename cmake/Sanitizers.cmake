# Applied to everything, JUCE included, so that container overflows and
# allocator mismatches are seen on both sides of the library boundary.
if(QO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # Built by clang, the same objects carry libFuzzer's coverage, and the
    # fuzzers of the readers of outside bytes (JUCE's parsers included) link
    # into this build beside the unit tests.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(QO_FUZZERS ON)
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
endif()

# Data races, in a build folder of its own: the thread sanitizer cannot share
# a build with the address sanitizer.
option(QO_TSAN "Build with the thread sanitizer" OFF)
if(QO_TSAN)
    # GCC's sanitizer does not model fences and says so; tests use them only
    # between atomics, which it checks anyway.
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
    add_link_options(-fsanitize=thread)
endif()
