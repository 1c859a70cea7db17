@echo off
rem The Start-menu entry: the server in this console (Ctrl-C or closing the window stops
rem the motion clients started, then the link), and its setup page once it answers.
title tolvane-alpaca
start "" /b cmd /c "curl.exe -s -o nul --retry 30 --retry-connrefused --retry-delay 1 http://127.0.0.1:11111/management/apiversions && start "" http://127.0.0.1:11111/setup"
"%~dp0tolvane-alpaca.exe" %*
rem 1 and 2: it could not start; say why before the window closes.
if %errorlevel% GEQ 1 if %errorlevel% LEQ 2 pause
