// Included before every source of the Windows build: MSVC's headers bring
// these in along the way, MinGW's do not, and JUCE relies on it.
#pragma once
#include <intrin.h>
#ifdef __cplusplus
 #include <cstring>
#endif
