// Resource ids of the Win32 window, shared by Unit_Compressor.rc and the
// code. The controls' ids carry the names the form gives them.

#ifndef VELMAR_APP_WIN32_RESOURCE_H_
#define VELMAR_APP_WIN32_RESOURCE_H_

// The first icon is the program's own: Explorer shows it for the .exe.
#define IDI_Icon 1
#define IDI_Open 2      // SpeedButton1: an opening folder with an arrow
#define IDI_Save 3      // SpeedButton2: a floppy disk
#define IDI_Compress 4  // CompressBtn: a folder squeezed in a clamp

#define IDD_Compressor 100
#define IDR_Keys 101

// Away from IDOK (1) and IDCANCEL (2), which Enter and Esc send.
#define IDC_CompressBtn 1001
#define IDC_Label1 1002
#define IDC_SpeedButton1 1003
#define IDC_Label2 1004
#define IDC_Edit1 1005
#define IDC_Edit2 1006
#define IDC_Label3 1007
#define IDC_SpeedButton2 1008

// F4 and Alt+Down: the dialog of the box that has the focus.
#define IDM_ChooseFile 2001

#endif  // VELMAR_APP_WIN32_RESOURCE_H_
