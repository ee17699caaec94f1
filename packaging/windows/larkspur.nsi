; Larkspur's setup program for Windows: a per-user install, without administrator rights, into
; %LOCALAPPDATA%\Programs\Larkspur, with a Start menu entry, an optional start at login and an
; entry in "Apps & features" whose uninstaller removes it all again but the user's settings.
; The build passes the version, the files to pack and the output's path:
;   makensis -WX -DLARKSPUR_VERSION=1.2.3.4 -DLARKSPUR_PROGRAM=larkspur.exe
;            -DLARKSPUR_README=README.txt -DLARKSPUR_ICON=larkspur.ico
;            -DLARKSPUR_SETUP=larkspur-1.2.3.4-setup.exe larkspur.nsi
; Silent use: setup.exe /S [/AUTOSTART=1|0] [/D=FOLDER] (/D last: it takes the rest of the line);
; uninstall.exe /S.

!ifndef LARKSPUR_VERSION | LARKSPUR_PROGRAM | LARKSPUR_README | LARKSPUR_ICON | LARKSPUR_SETUP
    !error "define LARKSPUR_VERSION, LARKSPUR_PROGRAM, LARKSPUR_README, LARKSPUR_ICON and LARKSPUR_SETUP"
!endif

Unicode true
; larkspur.exe is a 64-bit program; so is its setup, which then sees the same system folder.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include WinMessages.nsh
!include MUI2.nsh

; The same value larkspur.exe --autostart on writes: name "Larkspur", the program's quoted path.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Larkspur"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Larkspur"
; Held by a running larkspur.exe for as long as it runs, in the user's logon session.
!define INSTANCE_MUTEX "Local\Larkspur.RfidKeyboardWedge"
!define SYNCHRONIZE 0x00100000
; Until the project has a publishing organisation of its own.
!define PUBLISHER "Larkspur"
; What a silent setup that could not go ahead ends with: a larkspur.exe runs, or a bad option.
!define EXIT_REFUSED 2

Name "Larkspur"
OutFile "${LARKSPUR_SETUP}"
InstallDir "$LOCALAPPDATA\Programs\Larkspur"
; An upgrade goes where the earlier version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Larkspur ${LARKSPUR_VERSION}"

VIProductVersion "${LARKSPUR_VERSION}"
VIFileVersion "${LARKSPUR_VERSION}"
VIAddVersionKey "ProductName" "Larkspur"
VIAddVersionKey "FileDescription" "Larkspur setup"
VIAddVersionKey "FileVersion" "${LARKSPUR_VERSION}"
VIAddVersionKey "ProductVersion" "${LARKSPUR_VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Var Autostart        ; 1: start at login; 0: not
Var AutostartBox
Var DriverFound      ; 1 when FTD2XX.dll is where larkspur.exe looks for it
Var FinishText
Var RemoveSettings   ; uninstaller: 1 when the user ticked the box
Var RemoveSettingsBox

!define MUI_ICON "${LARKSPUR_ICON}"
!define MUI_UNICON "${LARKSPUR_ICON}"
!define MUI_ABORTWARNING

!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will install Larkspur for you alone, in the folder below. It needs no administrator rights. To install it in another folder, click Browse."
!insertmacro MUI_PAGE_DIRECTORY
Page custom AutostartPage AutostartPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_RUN "$INSTDIR\larkspur.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Larkspur now"
!define MUI_FINISHPAGE_LINK "Open README.txt"
!define MUI_FINISHPAGE_LINK_LOCATION "$INSTDIR\README.txt"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH

UninstPage custom un.RemovePage un.RemovePageLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Refuses to go on while a larkspur.exe runs: its files cannot be replaced or removed, and it would
; go on typing. The user may close it and retry; a silent run ends at once.
!macro REFUSE_WHILE_LARKSPUR_RUNS
    ${Do}
        System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${INSTANCE_MUTEX}") p .r0'
        ${If} $0 P= 0
            ${ExitDo}
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r0)'
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Larkspur is running. Close it first: click the X on its bar at the top left of the screen, then click Retry." \
            /SD IDCANCEL IDRETRY retry
        SetErrorLevel ${EXIT_REFUSED}
        Quit
        retry:
    ${Loop}
!macroend

Function .onInit
    !insertmacro REFUSE_WHILE_LARKSPUR_RUNS
    ; Without /AUTOSTART a new install starts at login, and an upgrade keeps what was chosen.
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/AUTOSTART=" $2
    ${If} ${Errors}
        ReadRegStr $3 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ReadRegStr $4 HKCU "${RUN_KEY}" "${RUN_VALUE}"
        ${If} $3 == ""
        ${OrIf} $4 != ""
            StrCpy $Autostart 1
        ${Else}
            StrCpy $Autostart 0
        ${EndIf}
    ${ElseIf} $2 == 1
    ${OrIf} $2 == 0
        StrCpy $Autostart $2
    ${Else}
        MessageBox MB_OK|MB_ICONSTOP "/AUTOSTART takes 1 (start at login) or 0 (not), not '$2'." /SD IDOK
        SetErrorLevel ${EXIT_REFUSED}
        Quit
    ${EndIf}
FunctionEnd

Function AutostartPage
    !insertmacro MUI_HEADER_TEXT "Start at login" "Choose whether Larkspur starts by itself."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 40u "Larkspur types the ID of every tag held at the reader into the application that has the keyboard focus. Started when you log in to Windows, it is ready before you need it."
    Pop $0
    ${NSD_CreateCheckbox} 0 48u 100% 12u "&Start Larkspur when I log in"
    Pop $AutostartBox
    ${If} $Autostart == 1
        ${NSD_Check} $AutostartBox
    ${EndIf}
    ${NSD_CreateLabel} 0 68u 100% 30u "You can change this later: run larkspur.exe --autostart on or off, or switch it off under Task Manager > Startup."
    Pop $0
    ; The last page before the files are copied: its button installs.
    GetDlgItem $0 $HWNDPARENT 1
    SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^InstallBtn)"
    nsDialogs::Show
FunctionEnd

Function AutostartPageLeave
    ${NSD_GetState} $AutostartBox $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $Autostart 1
    ${Else}
        StrCpy $Autostart 0
    ${EndIf}
FunctionEnd

Section "Larkspur"
    SetOutPath "$INSTDIR"
    File "/oname=larkspur.exe" "${LARKSPUR_PROGRAM}"
    File "/oname=README.txt" "${LARKSPUR_README}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Larkspur.lnk" "$INSTDIR\larkspur.exe" "" "$INSTDIR\larkspur.exe" 0 \
        SW_SHOWNORMAL "" "Types the ID of each RFID tag held at the reader"

    ${If} $Autostart == 1
        WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\larkspur.exe"'
    ${Else}
        DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${EndIf}

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Larkspur"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${LARKSPUR_VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\larkspur.exe",0'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as "Apps & features" reads it.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

    ; larkspur.exe loads the driver's library only from its own folder and the system folder.
    ${If} ${FileExists} "$SYSDIR\FTD2XX.dll"
    ${OrIf} ${FileExists} "$INSTDIR\FTD2XX.dll"
        StrCpy $DriverFound 1
        StrCpy $FinishText "Larkspur is installed. Start it from the Start menu; its bar appears at the top left of the screen, and each tag held at the reader is typed where you type."
    ${Else}
        StrCpy $DriverFound 0
        StrCpy $FinishText "Larkspur is installed, but the reader module needs FTDI's D2XX driver, which is not on this computer (FTD2XX.dll was not found). Larkspur does not bring the driver with it. Install it first: README.txt, under $\"Before the first start$\", tells how to get it."
    ${EndIf}
SectionEnd

; Without the driver, larkspur.exe could only say that it is missing.
Function FinishPageShow
    ${If} $DriverFound != 1
        ${NSD_Uncheck} $mui.FinishPage.Run
        EnableWindow $mui.FinishPage.Run 0
    ${EndIf}
FunctionEnd

Function un.onInit
    !insertmacro REFUSE_WHILE_LARKSPUR_RUNS
    StrCpy $RemoveSettings 0
FunctionEnd

Function un.RemovePage
    !insertmacro MUI_HEADER_TEXT "Uninstall Larkspur" "Remove Larkspur from this computer."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 40u "Larkspur will be removed from $INSTDIR, from the Start menu and from the programs that start when you log in. Your settings stay, for a later install, unless you tick the box below."
    Pop $0
    ${NSD_CreateCheckbox} 0 48u 100% 12u "&Also remove my settings"
    Pop $RemoveSettingsBox
    ${NSD_CreateLabel} 0 64u 100% 30u "That removes the folder $APPDATA\Larkspur, with the settings file larkspur.toml and anything else kept there, such as a read log."
    Pop $0
    GetDlgItem $0 $HWNDPARENT 1
    SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^UninstallBtn)"
    nsDialogs::Show
FunctionEnd

Function un.RemovePageLeave
    ${NSD_GetState} $RemoveSettingsBox $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $RemoveSettings 1
    ${EndIf}
FunctionEnd

Section "Uninstall"
    Delete "$INSTDIR\larkspur.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\Larkspur.lnk"
    ; A Run value naming another copy of larkspur.exe (a portable one) is that copy's.
    ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${If} $0 == '"$INSTDIR\larkspur.exe"'
        DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${EndIf}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${If} $RemoveSettings == 1
        Delete "$INSTDIR\larkspur.toml"
        RMDir /r "$APPDATA\Larkspur"
    ${EndIf}
    ; Not /r: the folder may be one the user chose and keeps other files in.
    RMDir "$INSTDIR"
SectionEnd
