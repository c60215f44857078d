; Installer for Quarnel on 64-bit Windows, made by makensis from Debian's nsis package over the
; folder `cmake --install` fills (see cmake/WindowsPackaging.cmake):
;
;   makensis -DVERSION=1.0.0 -DSTAGE=<installed folder> -DOUTFILE=quarnel-1.0.0-setup.exe quarnel.nsi
;
; /S installs silently, /D=<folder> (last on the command line) chooses the folder.
;
; Administrator rights: asked for, because the gateways' replies only reach the program when the
; Windows firewall lets inbound UDP in. The program repairs its rule at start-up only when it runs
; as administrator; the installer already runs so and adds the rule once, so that everyday starts
; need no rights and show no firewall warning. Being elevated anyway, it installs for every user
; into Program Files.

; A 64-bit installer for a 64-bit program: it also starts where only 64-bit wine is installed.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef STAGE
  !error "STAGE is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "quarnel-${VERSION}-setup.exe"
!endif

!define PRODUCT "Quarnel"
!define PUBLISHER "Halmor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarnel"
; The program's own rule name and group, as it looks for them at start-up.
!define FW_RULE_NAME "Quarnel.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1030 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1030 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1030 "FileDescription" "${PRODUCT} installationsprogram"
VIAddVersionKey /LANG=1030 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1030 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1030 "LegalCopyright" "${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\quarnel.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Danish"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "Quarnel kræver 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Quarnel" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\quarnel.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Afinstaller ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quarnel.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; Inbound UDP for both programs in every profile. Where the firewall service is absent the
  ; command fails; the program then checks again at start-up, so the outcome is only logged.
  nsExec::ExecToLog 'netsh advfirewall firewall add rule name="${FW_RULE_NAME}" dir=in action=allow protocol=UDP profile=any program="$INSTDIR\quarnel.exe"'
  Pop $0
  DetailPrint "Firewall-regel for quarnel.exe: $0"
  nsExec::ExecToLog 'netsh advfirewall firewall add rule name="${FW_RULE_NAME}" dir=in action=allow protocol=UDP profile=any program="$INSTDIR\quarnel-cli.exe"'
  Pop $0
  DetailPrint "Firewall-regel for quarnel-cli.exe: $0"
SectionEnd

Section "Uninstall"
  nsExec::ExecToLog 'netsh advfirewall firewall delete rule name="${FW_RULE_NAME}" program="$INSTDIR\quarnel.exe"'
  Pop $0
  nsExec::ExecToLog 'netsh advfirewall firewall delete rule name="${FW_RULE_NAME}" program="$INSTDIR\quarnel-cli.exe"'
  Pop $0

  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Afinstaller ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  ; Only what the installer put there: a folder the user chose may hold other files.
  Delete "$INSTDIR\quarnel.exe"
  Delete "$INSTDIR\quarnel-cli.exe"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\*.dll"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\imageformats"
  RMDir /r "$INSTDIR\translations"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
