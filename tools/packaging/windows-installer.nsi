; The Windows installer of Cindermill: the VST 3 bundle into the system's VST 3 folder
; (%CommonProgramFiles%\VST3\Cindermill.vst3), the factory presets into the user's VST 3 preset folder
; (Documents\VST3 Presets\<vendor>\Cindermill), and an uninstaller, listed among the installed programs,
; that takes out exactly those files again. Built by tools/packaging/make-installer.sh, which defines:
;   VERSION      the version, major.minor.third
;   VENDOR       the maker's name; HOMEPAGE its web page
;   BUNDLE       the Cindermill.vst3 folder of the Windows build (stripped)
;   PRESETS      an include file that installs the preset files (File lines) and UNPRESETS one that
;                deletes them (Delete lines), both written from the build's presets
;   BUNDLEFILES  an include file that deletes the bundle's files (Delete lines)
;   OUTFILE      the installer to write
; Silent: Cindermill-<version>-windows-x64-setup.exe /S, and <uninstaller> /S.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh

!define PRODUCT "Cindermill"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PRESET_FOLDER "$DOCUMENTS\VST3 Presets\${VENDOR}\${PRODUCT}"
!define BUNDLE_FOLDER "$COMMONFILES64\VST3\${PRODUCT}.vst3"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The uninstaller's own folder; the bundle goes where hosts look for it, whatever this folder is.
InstallDir "$PROGRAMFILES64\${VENDOR}\${PRODUCT}"
BrandingText "${VENDOR} ${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${VENDOR}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${VENDOR}"

!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION}, a VST 3 effect (category Fx|Distortion):$\r$\n$\r$\n\
  the plug-in into ${BUNDLE_FOLDER}$\r$\n$\r$\n\
  the twenty factory presets into ${PRESET_FOLDER}$\r$\n$\r$\n\
  Let your host rescan its plug-ins afterwards."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is a 64-bit plug-in: it needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Cindermill"
    SetOutPath "${BUNDLE_FOLDER}"
    File /r "${BUNDLE}\*"
    SetOutPath "${PRESET_FOLDER}"
    !include "${PRESETS}"

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION} (VST 3)"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "${BUNDLE_FOLDER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer wrote goes: the bundle's files, the factory presets by name (a preset the user
; saved beside them stays, and so do their folders then), the uninstaller and its registry entry. A
; folder goes only when it is empty.
Section "Uninstall"
    !include "${BUNDLEFILES}"
    !include "${UNPRESETS}"
    RMDir "${PRESET_FOLDER}"
    RMDir "$DOCUMENTS\VST3 Presets\${VENDOR}"
    RMDir "$DOCUMENTS\VST3 Presets"
    RMDir "$COMMONFILES64\VST3"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${VENDOR}"
SectionEnd
