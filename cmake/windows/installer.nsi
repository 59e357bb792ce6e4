; The per-user setup program of Kestrova for Windows, made by makensis on any system
; (cmake/WindowsInstaller.cmake defines what this script needs):
;   SOURCE    the installed folder, the same files the .zip holds
;   FILES     an include file that deletes exactly those files again (made from SOURCE)
;   VERSION   x.y.z, OUTFILE the setup program, ICON kestrova.exe's icon
; It installs for the current user only, without administrator rights, into
; %LOCALAPPDATA%\Programs\Kestrova; an update installs over the old files. tvr.ini and the run
; journals (%LOCALAPPDATA%\kestrova) are never the setup program's: they stay through updates and
; through an uninstall unless the user ticks 「設定も削除する」.
; A 64-bit setup program, as the programs it installs are.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define APP "Kestrova"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova"
; The window's single-instance mutex (app/instance_lock_win.cpp).
!define INSTANCE_MUTEX "Local\kestrova.lock"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kestrova"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "${APP}"
VIAddVersionKey /LANG=1041 "CompanyName" "${APP}"
VIAddVersionKey /LANG=1041 "FileDescription" "${APP} セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Kestrova developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\kestrova.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Kestrova を起動する"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"

; Refuses, in words, while Kestrova runs: the window holds its mutex, and a running
; kestrova-fetch.exe cannot be opened for writing.
!macro REFUSE_WHILE_RUNNING un
Function ${un}RefuseWhileRunning
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${INSTANCE_MUTEX}") p .r0'
  ${If} $0 P<> 0
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_OK|MB_ICONINFORMATION "Kestrova が実行中です。$\r$\nKestrova のウィンドウを閉じてから、もう一度実行してください。" /SD IDOK
    Abort
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\kestrova-fetch.exe"
    ClearErrors
    FileOpen $1 "$INSTDIR\kestrova-fetch.exe" a
    ${If} ${Errors}
      MessageBox MB_OK|MB_ICONINFORMATION "kestrova-fetch.exe が実行中です。$\r$\n取得が終わってから（タスク スケジューラの取得も含みます）、もう一度実行してください。" /SD IDOK
      Abort
    ${EndIf}
    FileClose $1
  ${EndIf}
FunctionEnd
!macroend
!insertmacro REFUSE_WHILE_RUNNING ""
!insertmacro REFUSE_WHILE_RUNNING "un."

Function .onInit
  SetShellVarContext current
FunctionEnd

Section "Kestrova" SecProgram
  SectionIn RO
  Call RefuseWhileRunning
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}/*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Kestrova.lnk" "$INSTDIR\kestrova.exe" "" "$INSTDIR\kestrova.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrova.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section /o "デスクトップにショートカットを作成する" SecDesktop
  CreateShortCut "$DESKTOP\Kestrova.lnk" "$INSTDIR\kestrova.exe" "" "$INSTDIR\kestrova.exe" 0
SectionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "un.Kestrova" UnSecProgram
  SectionIn RO
  Call un.RefuseWhileRunning
  !include "${FILES}"
  Delete "$INSTDIR\tmp.dat"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SMPROGRAMS\Kestrova.lnk"
  Delete "$DESKTOP\Kestrova.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Unticked unless the user ticks it: the selection, the site settings and the run journals.
Section /o "un.設定も削除する" UnSecSettings
  Delete "$INSTDIR\tvr.ini"
  RMDir /r "$APPDATA\kestrova"
  RMDir /r "$LOCALAPPDATA\kestrova"
SectionEnd

; Last: the folder goes only when nothing is left in it (tvr.ini, a file the user saved there).
Section "-un.Folder"
  RMDir "$INSTDIR"
SectionEnd
