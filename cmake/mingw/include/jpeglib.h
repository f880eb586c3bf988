// JUCE includes <jpeglib.h> inside namespace jpeglibNamespace and, on MinGW,
// names jpeglibNamespace::boolean, while libjpeg's Windows configuration takes
// the global boolean of <rpcndr.h> (the same type) once <windows.h> is in.
#include_next <jpeglib.h>
#if defined(__cplusplus) && defined(__RPCNDR_H__)
typedef ::boolean boolean;
#endif
