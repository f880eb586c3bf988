# Applied to everything, JUCE included, so that container overflows and
# allocator mismatches are seen on both sides of the library boundary.
if(QO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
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

# The fuzzers' build: coverage for libFuzzer and memory checks in every
# object, JUCE's parsers included, since that is where outside bytes go.
if(QO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
