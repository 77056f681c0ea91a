; "Setup Tool 1.0.exe": an installer that always runs silently, whatever
; switches it gets, and ends with the code /code=N names (0 without it).
; Each run appends "install N" to setup-tool-runs.txt beside the installer,
; so that a test sees how often it ran. It writes tool.txt and an uninstaller
; into $INSTDIR ("Setup Tool" beside the installer, or /D=DIR, last on the
; command line); the uninstaller deletes tool.txt again.
;
;   makensis -DTARGET=amd64-unicode|x86-unicode "-DOUTFILE=PATH" setup-tool.nsi
Unicode true
Target ${TARGET}
Name "Setup Tool"
OutFile "${OUTFILE}"
InstallDir "$EXEDIR\Setup Tool"
RequestExecutionLevel admin
SilentInstall silent
SilentUnInstall silent
!include "FileFunc.nsh"

Section
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/code=" $1
  IfErrors 0 +2
    StrCpy $1 0
  FileOpen $2 "$EXEDIR\setup-tool-runs.txt" a
  FileSeek $2 0 END
  FileWrite $2 "install $1$\r$\n"
  FileClose $2
  SetOutPath "$INSTDIR"
  FileOpen $2 "$INSTDIR\tool.txt" w
  FileWrite $2 "Setup Tool 1.0$\r$\n"
  FileClose $2
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetErrorLevel $1
SectionEnd

Section Uninstall
  Delete "$INSTDIR\tool.txt"
SectionEnd
