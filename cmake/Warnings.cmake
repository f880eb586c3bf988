# Linked by our own targets only; JUCE's sources keep their own flags.
add_library(qo_warnings INTERFACE)
target_compile_options(qo_warnings INTERFACE
    -Wall -Wextra -Wpedantic $<IF:$<CXX_COMPILER_ID:GNU>,-Wshadow=local,-Wshadow-uncaptured-local> -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wunused -Werror)
