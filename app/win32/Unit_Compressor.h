// TCompressor: the program's one window, on the Win32 API. The user names a
// source and a target file, by typing or through the two file dialogs, and
// presses Compress; the window runs the steps both windows share
// (CompressorSteps.h) and reports on the status line (Label3).
//
// The window is a modeless dialog made from IDD_Compressor in
// Unit_Compressor.rc. It places its controls at the form's pixels scaled
// to its DPI, and places them again, with a new font and new pictures,
// when Windows moves it to a screen of another density (WM_DPICHANGED).
// Its message loop hands every message to PreTranslateMessage first:
//
//   TCompressor Compressor;
//   if (!Compressor.Create(instance)) return 1;
//   Compressor.Show(SW_SHOWDEFAULT);
//   while (GetMessageW(&message, nullptr, 0, 0) > 0)
//     if (!Compressor.PreTranslateMessage(message)) { TranslateMessage(...); DispatchMessageW(...);
//     }
//
// Closing the window (the close button, Alt+F4, the system menu) destroys
// it and posts WM_QUIT. Everything runs on the thread that made it.

#ifndef VELMAR_APP_WIN32_UNIT_COMPRESSOR_H_
#define VELMAR_APP_WIN32_UNIT_COMPRESSOR_H_

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "HTMLCompressor.h"

class TCompressor {
 public:
  // `engine` is the one the window drives; tests hand in one that fails.
  explicit TCompressor(std::unique_ptr<velmar::THTMLCompressor> engine =
                           std::make_unique<velmar::THTMLCompressor>());
  ~TCompressor();
  TCompressor(const TCompressor&) = delete;
  TCompressor& operator=(const TCompressor&) = delete;

  // Makes the window from the dialog resource of `instance` (the module
  // that holds Unit_Compressor.rc), hidden, sized for its DPI and centred
  // on the screen. False when Windows cannot make it.
  bool Create(HINSTANCE instance);
  // Shows the window and puts the focus into Source File (Edit1).
  void Show(int show_command);

  // Fills Source File with `file`, made absolute, and Target File with the
  // ".min" name beside it (page.html -> page.min.html): the file a file
  // manager's "Open with" passes. Both boxes show the end of their name.
  void OpenWith(const std::filesystem::path& file);

  // The message loop's filter: Alt+P, F4 and Alt+Down (the accelerator
  // table), then the dialog keys (Tab, Enter, Esc). True when the message
  // was handled and must not be dispatched.
  bool PreTranslateMessage(MSG& message);

  HWND Handle() const noexcept { return FHandle; }
  // The density the layout follows: the window's DPI when it was made,
  // then each DPI that WM_DPICHANGED brings.
  UINT Dpi() const noexcept { return FDpi; }

 private:
  // A file dialog that opens with the full name and the filter last
  // confirmed in it (empty and "HTML files" at first).
  struct RememberingDialog {
    bool save = false;
    std::wstring confirmed_name;
    DWORD confirmed_filter = 1;  // 1-based, as OPENFILENAMEW counts
  };
  struct FontDeleter {
    void operator()(HFONT font) const noexcept { DeleteObject(font); }
  };
  struct IconDeleter {
    void operator()(HICON icon) const noexcept { DestroyIcon(icon); }
  };
  using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;
  using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The picture buttons' own mouse handling: pressed without taking the
  // focus, and hot while the mouse is over them.
  static LRESULT CALLBACK PictureButtonProc(HWND button, UINT message, WPARAM wparam, LPARAM lparam,
                                            UINT_PTR id, DWORD_PTR self);
  INT_PTR HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void Command(int id, int code);

  void CompressBtnClick();
  void SpeedButton1Click();
  void SpeedButton2Click();

  void InitDialog();
  // Font, pictures, icons, control geometry and window size for FDpi.
  void ApplyDpi();
  void FitLabel(int id);
  // Sizes the window so that its client area is the form's, at FDpi.
  void FitClientArea();
  SIZE WindowSize(UINT dpi) const;
  int Scale(int pixels) const noexcept;
  HWND Control(int id) const noexcept { return GetDlgItem(FHandle, id); }
  void SetStatus(std::string_view text);
  void SetToolTip(HWND control, const std::wstring& text);
  void ShowName(HWND edit, const std::wstring& name);
  // Shows the dialog; on confirmation puts the chosen name, with its full
  // path, into `edit` and remembers it with the filter.
  void ChooseFile(RememberingDialog& chooser, HWND edit);
  void DrawPictureButton(const DRAWITEMSTRUCT& item);
  void ShowError(const char* what);

  HINSTANCE FInstance = nullptr;
  HWND FHandle = nullptr;
  HACCEL FKeys = nullptr;
  HWND FToolTips = nullptr;
  HWND FHotButton = nullptr;  // the picture button under the mouse
  UINT FDpi = USER_DEFAULT_SCREEN_DPI;
  LOGFONTW FFormFont{};  // the template's font; its height follows FDpi
  Font FFont;
  Icon FSmallIcon, FBigIcon;
  Icon FOpenPicture, FSavePicture, FCompressPicture;

  RememberingDialog OpenHTMLDialog;
  std::unique_ptr<velmar::THTMLCompressor> HTMLCompressor;
  RememberingDialog SaveDialog1;
};

#endif  // VELMAR_APP_WIN32_UNIT_COMPRESSOR_H_
