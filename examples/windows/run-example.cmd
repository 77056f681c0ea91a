@echo off
rem Runs the example job with the Ostmerrow.exe of this package and shows
rem the checker's plan before, and the journal and the log after the run.
rem
rem   run-example.cmd [FOLDER]
rem
rem The job runs on a fresh copy in FOLDER (default: a new folder in %TEMP%),
rem which must not exist yet and must lie outside this package. The runner writes its journal into the argument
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
rem Without a trailing backslash, which would escape the closing quote of the
rem runner's first word and join its two words into one.
if "%job:~-1%"=="\" set "job=%job:~0,-1%"
if exist "%job%" goto job_exists
rem Not inside the package: a copy of the job inside itself never ends, and
rem the shipped job must stay as it is.
for %%I in ("%here%..") do set "package=%%~fI"
set "probe=%job%"
:look_up
for %%I in ("%probe%\..") do set "parent=%%~fI"
if /i "%parent%"=="%package%" goto inside_package
if /i "%parent%"=="%probe%" goto copy_job
set "probe=%parent%"
goto look_up

:copy_job
xcopy /e /i /q "%here%job" "%job%" >nul
if errorlevel 1 goto no_copy

rem Every name is quoted where it is used, also in the lines shown: a folder
rem name may hold & or ^, which the interpreter reads as its own otherwise.
echo == argument file before the run: "%job%\gf.arg"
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
echo The copy stays for a look: "%job%"
exit /b %code%

:no_runner
echo run-example: "%runner%" not found: run this file from the unpacked package 1>&2
exit /b 1
:job_exists
echo run-example: "%job%" exists already: name a folder that does not 1>&2
exit /b 1
:inside_package
echo run-example: "%job%" lies inside the package: name a folder outside it 1>&2
exit /b 1
:no_copy
echo run-example: the job could not be copied to "%job%" 1>&2
exit /b 1
