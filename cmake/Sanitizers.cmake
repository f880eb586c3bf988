# Applied to everything, JUCE included, so that container overflows and
# allocator mismatches are seen on both sides of the library boundary.
if(QO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The fuzzers' build: coverage for libFuzzer and memory checks in every
# object, JUCE's parsers included, since that is where outside bytes go.
if(QO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
