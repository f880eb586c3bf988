#pragma once

// SSE2 is part of every x86-64 target; other targets take the scalar paths.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #define QO_SSE2 1
    #include <emmintrin.h>
#else
    #define QO_SSE2 0
#endif
