@echo off
rem Draws what gradbands would do with the settings given after it into
rem a picture in %TEMP% and opens it; jwc_temp.txt is left as it is.
"%~dp0gradbands.exe" --preview "%TEMP%\gradbands-preview.svg" --show %*
exit /b %errorlevel%
