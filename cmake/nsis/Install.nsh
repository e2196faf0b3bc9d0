; Added to the installer's install section: "Open with" for the HTML file
; types of the window's open dialog, and the programs' App Paths entries
; (Win+R finds them by name). Everything lives under keys of the product's
; own, so that the uninstaller removes it whole.
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe" "FriendlyAppName" "Velmar HTML Compressor"
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\DefaultIcon" "" "$INSTDIR\bin\velmar-html-compressor.exe,0"
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\shell\open\command" "" '"$INSTDIR\bin\velmar-html-compressor.exe" "%1"'
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes" ".html" ""
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes" ".htm" ""
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes" ".shtml" ""
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes" ".chtml" ""
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes" ".asp" ""
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes" ".cfm" ""
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes" ".dhtml" ""
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes" ".dhtm" ""
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes" ".phtml" ""
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes" ".phtm" ""
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes" ".ephtml" ""
WriteRegStr HKLM "Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes" ".ephtm" ""
WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\App Paths\velmar-html-compressor.exe" "" "$INSTDIR\bin\velmar-html-compressor.exe"
WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\App Paths\htmlcompress.exe" "" "$INSTDIR\bin\htmlcompress.exe"
