# The Windows cross build with mingw-w64: what JUCE needs beyond its patch
# series (cmake/mingw/*.patch, applied by scripts/setup.sh to a copy of the
# tree). Included before JUCE, so that its sources see all of it too.
set(QO_MINGW_DEPS "${QO_CACHE_DIR}/mingw" CACHE PATH "libjpeg and libpng cross-built for Windows (scripts/setup.sh)")
set(QO_WINE_HEADERS /usr/include/wine/wine/windows CACHE PATH "Wine's Windows headers (libwine-dev)")

# mingw-w64 10 has no d2d1_2.h or d2d1_3.h: Wine's stand in, the top one under
# a name that our own d2d1_3.h (which adds what Wine lacks) can include.
set(qo_wine_d2d "${CMAKE_BINARY_DIR}/wine-d2d")
configure_file("${QO_WINE_HEADERS}/d2d1_3.h" "${qo_wine_d2d}/wine_d2d1_3.h" COPYONLY)
foreach(header d2d1_2.h d2d1effects_1.h d2d1effects_2.h)
    configure_file("${QO_WINE_HEADERS}/${header}" "${qo_wine_d2d}/${header}" COPYONLY)
endforeach()

# Each call goes in front of the last: ours comes first, since its jpeglib.h
# and uiautomation.h wrap the ones behind them.
include_directories(BEFORE SYSTEM "${QO_MINGW_DEPS}/include")
include_directories(BEFORE SYSTEM "${qo_wine_d2d}")
include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/mingw/include")
# JUCE's objects outgrow COFF's 32k sections.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:SHELL:-include mingw_prelude.h>" -Wa,-mbig-obj)
# Windows 10 APIs; no Windows Media Format SDK in mingw-w64.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 JUCE_USE_WINDOWS_MEDIA_FORMAT=0)

# JUCE names its system libraries only with MSVC's #pragma comment (lib),
# which MinGW ignores: every target that compiles JUCE links these.
add_library(qo_mingw_guids STATIC "${CMAKE_CURRENT_LIST_DIR}/mingw/Win32Guids.cpp")
set(QO_JUCE_SYSTEM_LIBS qo_mingw_guids "${QO_MINGW_DEPS}/lib/libpng16.a" "${QO_MINGW_DEPS}/lib/libjpeg.a" z
    d2d1 d3d11 dcomp dwrite dxgi dxguid dwmapi dbghelp imm32 shlwapi version wininet winmm ws2_32
    comctl32 comdlg32 vfw32 ole32 oleaut32 uuid rpcrt4 shell32 gdi32 user32 advapi32)
