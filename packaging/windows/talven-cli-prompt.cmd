@echo off
rem The command prompt of the Start menu entry: talven-cli from this folder on the path.
set "PATH=%~dp0;%PATH%"
echo talven-cli is ready; "talven-cli --help" shows its commands.
