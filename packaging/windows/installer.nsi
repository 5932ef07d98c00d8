; The Windows installer: per user, no administrator rights, into the user's programs
; folder, with a Start-menu shortcut and an entry in the user's list of installed
; programs. tools/make-dist.sh passes the values below with /D:
;   VERSION (1.0.0), VERSION_RECORD (1.0.0.0), PUBLISHER, COPYRIGHT, PROGRAM (the stripped
;   yaoheng.exe), ICON, LICENSE_FILE, README_FILE, OUTFILE.
; /S installs or uninstalls without asking; /D=folder picks another folder.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!define APP_NAME "曜衡匣"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\yaoheng"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\yaoheng"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP_NAME} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!include "MUI2.nsh"
!include "FileFunc.nsh"
!insertmacro un.GetParent

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\yaoheng.exe"

!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one used where the system's language is neither.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

; The installer's own version record.
VIProductVersion "${VERSION_RECORD}"
VIFileVersion "${VERSION_RECORD}"
!macro VERSION_KEYS LANG DESCRIPTION
  VIAddVersionKey /LANG=${LANG} "ProductName" "${APP_NAME}"
  VIAddVersionKey /LANG=${LANG} "ProductVersion" "${VERSION_RECORD}"
  VIAddVersionKey /LANG=${LANG} "FileVersion" "${VERSION_RECORD}"
  VIAddVersionKey /LANG=${LANG} "FileDescription" "${DESCRIPTION}"
  VIAddVersionKey /LANG=${LANG} "CompanyName" "${PUBLISHER}"
  VIAddVersionKey /LANG=${LANG} "LegalCopyright" "${COPYRIGHT}, MIT License"
  VIAddVersionKey /LANG=${LANG} "OriginalFilename" "yaoheng-${VERSION}-windows-x64-setup.exe"
!macroend
!insertmacro VERSION_KEYS ${LANG_SIMPCHINESE} "${APP_NAME} ${VERSION} 安装程序"
!insertmacro VERSION_KEYS ${LANG_ENGLISH} "${APP_NAME} ${VERSION} Setup"

Section "yaoheng"
  ; The outermost folder this install makes ($INSTDIR or one above it), kept for the
  ; uninstaller, which removes the folders it made when they are empty. A reinstall into
  ; the same folder makes none and keeps what the first install found.
  StrCpy $0 "$INSTDIR"
  StrCpy $1 ""
  find_made:
    IfFileExists "$0\*.*" found_made
    StrCpy $1 "$0"
    ${GetParent} "$0" $0
    StrCmp $0 "" found_made find_made
  found_made:
  StrCmp $1 "" +2
    WriteRegStr HKCU "${UNINSTALL_KEY}" "MadeFolder" "$1"
  SetOutPath "$INSTDIR"
  File "/oname=yaoheng.exe" "${PROGRAM}"
  File "/oname=LICENSE.txt" "${LICENSE_FILE}"
  File "/oname=README.txt" "${README_FILE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\yaoheng.exe" "" "$INSTDIR\yaoheng.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\yaoheng.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as the list of installed programs expects.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\yaoheng.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: nothing the user put there is removed. The folders above it too, up
  ; to the outermost one the install made, each when nothing else lives there; never one
  ; that was there before, nor one that does not hold $INSTDIR.
  RMDir "$INSTDIR"
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "MadeFolder"
  StrLen $2 "$1"
  StrCpy $0 "$INSTDIR"
  StrCmp $1 "" removed_made
  remove_made:
    StrCmp $0 $1 removed_made
    ; $0 must lie inside $1: longer, and starting with $1 and a backslash.
    StrCpy $3 "$0" $2
    StrCmp $3 $1 0 removed_made
    StrCpy $3 "$0" 1 $2
    StrCmp $3 "\" 0 removed_made
    ${un.GetParent} "$0" $0
    RMDir "$0"
    Goto remove_made
  removed_made:
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
