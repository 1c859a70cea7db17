; The Windows installer: tolvane-alpaca.exe with its own copy of the plug-in, the plug-in
; and its dialog files in the folder the planetarium host loads mount plug-ins from, a
; Start-menu entry, an optional start at logon and an uninstaller that keeps the
; settings (%APPDATA%\Tolvane). Built by CMake (target windows-installer):
;   makensis -DVERSION=1.9 -DSERVER=...exe -DPLUGIN=...dll -DUI_FOLDER=... -DLAUNCHER=...cmd
;            -DLICENSE_FILE=... -DTHIRD_PARTY=... -DOUTFILE=... tolvane.nsi
; Silent: tolvane-setup.exe /S [/LOGON] [/PLUGINDIR=folder] [/D=install folder: last, unquoted]
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include x64.nsh

!define PRODUCT "Tolvane"
!define REGKEY "Software\Tolvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolvane"
!define SETUP_PAGE "http://127.0.0.1:11111/setup"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tolvane"
InstallDirRegKey HKLM "${REGKEY}" "InstallFolder"

Var PluginFolder

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_HEADER_TEXT "The planetarium's plug-in folder"
!define MUI_PAGE_HEADER_SUBTEXT "Where the planetarium host loads mount plug-ins from."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Tolvane.dll and its two dialog files (Tolvane.ui, TolvaneConf.ui) go into the planetarium host's mount plug-in folder, all three side by side: the host loads them by name from there. Choose that folder. tolvane-alpaca keeps its own copy of the plug-in beside it and does not need this one."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Mount plug-in folder"
!define MUI_DIRECTORYPAGE_VARIABLE $PluginFolder
!insertmacro MUI_PAGE_DIRECTORY

!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start tolvane-alpaca and open its setup page"
!define MUI_FINISHPAGE_RUN_FUNCTION StartServer
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetShellVarContext all
    SetRegView 64
    ReadRegStr $PluginFolder HKLM "${REGKEY}" "PluginFolder"
    ${If} $PluginFolder == ""
        StrCpy $PluginFolder "$PROGRAMFILES64\Tolvane\Plug-in"
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/PLUGINDIR=" $1
    ${IfNot} ${Errors}
        StrCpy $PluginFolder $1
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/LOGON" $1
    ${IfNot} ${Errors}
        SectionSetFlags 1 ${SF_SELECTED}
    ${EndIf}
FunctionEnd

Function StartServer
    ExecShell "" "$INSTDIR\start-tolvane-alpaca.cmd"
FunctionEnd

Section "tolvane-alpaca and the plug-in" SecMain
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "/oname=tolvane-alpaca.exe" "${SERVER}"
    File "/oname=Tolvane.dll" "${PLUGIN}"
    File "/oname=start-tolvane-alpaca.cmd" "${LAUNCHER}"
    File "/oname=LICENSE.txt" "${LICENSE_FILE}"
    File "/oname=THIRD-PARTY.txt" "${THIRD_PARTY}"

    SetOutPath "$PluginFolder"
    File "/oname=Tolvane.dll" "${PLUGIN}"
    File "/oname=Tolvane.ui" "${UI_FOLDER}\Tolvane.ui"
    File "/oname=TolvaneConf.ui" "${UI_FOLDER}\TolvaneConf.ui"

    CreateDirectory "$SMPROGRAMS\Tolvane"
    CreateShortcut "$SMPROGRAMS\Tolvane\Tolvane Alpaca server.lnk" "$INSTDIR\start-tolvane-alpaca.cmd" "" "$INSTDIR\tolvane-alpaca.exe"
    CreateShortcut "$SMPROGRAMS\Tolvane\Uninstall Tolvane.lnk" "$INSTDIR\uninstall.exe"

    WriteRegStr HKLM "${REGKEY}" "InstallFolder" "$INSTDIR"
    WriteRegStr HKLM "${REGKEY}" "PluginFolder" "$PluginFolder"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteUninstaller "$INSTDIR\uninstall.exe"
SectionEnd

Section /o "Start tolvane-alpaca at logon" SecLogon
    ; Minimised, in the console it stops from.
    CreateShortcut "$SMSTARTUP\Tolvane Alpaca server.lnk" "$INSTDIR\tolvane-alpaca.exe" "" "" 0 SW_SHOWMINIMIZED
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} "tolvane-alpaca.exe, the plug-in and its dialog files, the Start-menu entry."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecLogon} "Starts tolvane-alpaca whenever someone logs on, so Alpaca clients find the mount."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

; Everything installed goes; the settings in %APPDATA%\Tolvane stay.
Section "Uninstall"
    ReadRegStr $PluginFolder HKLM "${REGKEY}" "PluginFolder"
    ${If} $PluginFolder != ""
        Delete "$PluginFolder\Tolvane.dll"
        Delete "$PluginFolder\Tolvane.ui"
        Delete "$PluginFolder\TolvaneConf.ui"
        RMDir "$PluginFolder"
    ${EndIf}
    Delete "$SMSTARTUP\Tolvane Alpaca server.lnk"
    Delete "$SMPROGRAMS\Tolvane\Tolvane Alpaca server.lnk"
    Delete "$SMPROGRAMS\Tolvane\Uninstall Tolvane.lnk"
    RMDir "$SMPROGRAMS\Tolvane"
    Delete "$INSTDIR\tolvane-alpaca.exe"
    Delete "$INSTDIR\Tolvane.dll"
    Delete "$INSTDIR\start-tolvane-alpaca.cmd"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\THIRD-PARTY.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${REGKEY}"
SectionEnd
