; Added to the uninstaller: removes what Install.nsh registered.
DeleteRegKey HKLM "Software\Classes\Applications\velmar-html-compressor.exe"
DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\App Paths\velmar-html-compressor.exe"
DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\App Paths\htmlcompress.exe"
