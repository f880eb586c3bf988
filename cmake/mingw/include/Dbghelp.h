// JUCE spells it as on Windows' case-blind file systems; mingw-w64 in lower case.
#pragma once
#include <dbghelp.h>
