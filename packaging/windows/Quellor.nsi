; The Windows installer: the VST3 bundle where every Windows host looks, the
; renderer under Program Files, an uninstaller in Add/Remove Programs. Silent
; with /S. scripts/package.sh builds it:
;   makensis -DVERSION=x.y.z -DSOURCE=<folder with Quellor.vst3 and
;            quellor-render.exe> -DLICENSE=<txt> -DICON=<ico> -DPANEL=<164x314 bmp>
;            -DOUTFILE=<exe> Quellor.nsi
; A 64-bit installer: 32-bit Windows, which cannot load the plug-in either,
; refuses to start it.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Quellor"
!define PUBLISHER "Zo Radid"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define DEFAULT_DIR "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT}"
!define BUNDLE "$COMMONFILES64\VST3\${PRODUCT}.vst3"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "${DEFAULT_DIR}"
BrandingText "${PUBLISHER}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PANEL}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
; The folder asked for is the renderer's: the bundle's place is fixed.
!define MUI_DIRECTORYPAGE_TEXT_TOP "The plug-in, Quellor.vst3, goes into $COMMONFILES64\VST3, where every VST3 host looks for it. The offline renderer, quellor-render.exe, goes into the folder below."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Quellor ${VERSION} is installed. Rescan the plug-ins in your host and insert Quellor (Fx|Dynamics) on a mono or stereo track.$\r$\n$\r$\nquellor-render.exe is in $INSTDIR."
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Install"
    SetShellVarContext all
    ; A bundle left by an earlier version must not keep files this one dropped.
    RMDir /r "${BUNDLE}"
    SetOutPath "$COMMONFILES64\VST3"
    File /r "${SOURCE}\${PRODUCT}.vst3"

    SetOutPath "$INSTDIR"
    File "${SOURCE}\quellor-render.exe"
    File "/oname=LICENSE.txt" "${LICENSE}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://zoradid.example/plugins/quellor"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer wrote and nothing else: the shared VST3 folder
; and the publisher's folder go only when nothing else is left in them, and
; the user's presets and logs under %APPDATA% stay.
Section "Uninstall"
    SetShellVarContext all
    RMDir /r "${BUNDLE}"
    RMDir "$COMMONFILES64\VST3"

    Delete "$INSTDIR\quellor-render.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    ${If} "$INSTDIR" == "${DEFAULT_DIR}"
        RMDir "$PROGRAMFILES64\${PUBLISHER}"
    ${EndIf}

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
