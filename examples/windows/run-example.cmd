@echo off
rem Runs the example job with the Ostmerrow.exe of this package and shows
rem the checker's plan before, and the journal and the log after the run.
rem
rem   run-example.cmd [FOLDER]
rem
rem The job runs on a fresh copy in FOLDER (default: a new folder in %TEMP%),
rem which must not exist yet. The runner writes its journal into the argument
rem file, so the shipped job stays as it is and the example can run again.
rem The exit code is the runner's.
setlocal
set "here=%~dp0"
set "runner=%here%..\bin\Ostmerrow.exe"
set "checker=%here%..\bin\ostmerrow-check.exe"
if not exist "%runner%" goto no_runner

set "job=%~1"
if "%job%"=="" set "job=%TEMP%\ostmerrow-example-%RANDOM%%RANDOM%"
rem An absolute name: a relative one would be opened inside the directory
rem the runner changes into first.
for %%I in ("%job%") do set "job=%%~fI"
if exist "%job%" goto job_exists
xcopy /e /i /q "%here%job" "%job%" >nul
if errorlevel 1 goto no_copy

echo == argument file before the run: %job%\gf.arg
type "%job%\gf.arg"
echo.
echo == the checker's plan: ostmerrow-check --plan gf.arg
rem From the job's folder, where the relative FWPATH is found.
pushd "%job%"
"%checker%" --plan gf.arg
popd
echo.
echo == running: Ostmerrow.exe "%job%" "%job%\gf.arg"
"%runner%" "%job%" "%job%\gf.arg"
set "code=%ERRORLEVEL%"
echo == exit code: %code%
echo.
echo == the journal, gf.arg after the run
type "%job%\gf.arg"
echo.
echo == the log, Ostmerrow.log
type "%job%\Ostmerrow.log"
echo.
echo The copy stays for a look: %job%
exit /b %code%

:no_runner
echo run-example: %runner% not found: run this file from the unpacked package 1>&2
exit /b 1
:job_exists
echo run-example: %job% exists already: name a folder that does not 1>&2
exit /b 1
:no_copy
echo run-example: the job could not be copied to %job% 1>&2
exit /b 1
