// The Windows SDK's import libraries define this class id; mingw-w64 10's do not.
#include <windows.h>

extern "C" const CLSID CLSID_SpVoice = { 0x96749377, 0x3391, 0x11d2, { 0x9e, 0xe3, 0x00, 0xc0, 0x4f, 0x79, 0x73, 0x96 } };
