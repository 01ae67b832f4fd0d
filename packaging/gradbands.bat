@echo off
rem Runs gradbands.exe from the folder of this batch file, in the current
rem folder (the one that holds jwc_temp.txt), with the settings given after
rem it, and passes its exit code on.
"%~dp0gradbands.exe" %*
exit /b %errorlevel%
