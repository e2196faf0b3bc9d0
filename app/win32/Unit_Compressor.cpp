#include "Unit_Compressor.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>

#include "CompressorSteps.h"
#include "resource.h"

namespace {

namespace steps = velmar::window;

// The form, in pixels at 96 DPI: every control's left, top, width and
// height. The labels size themselves to their text and keep only their
// left and top from here.
struct Placement {
  int id;
  int left, top, width, height;
  bool fits_text;
};
constexpr Placement kLayout[] = {
    {IDC_CompressBtn, 106, 106, 85, 23, false}, {IDC_Label1, 8, 8, 56, 13, true},
    {IDC_SpeedButton1, 280, 24, 23, 22, false}, {IDC_Label2, 8, 48, 53, 13, true},
    {IDC_Edit1, 8, 24, 265, 21, false},         {IDC_Edit2, 8, 64, 265, 21, false},
    {IDC_Label3, 8, 88, 165, 13, true},         {IDC_SpeedButton2, 280, 64, 23, 22, false},
};
constexpr int kClientWidth = 305;
constexpr int kClientHeight = 130;
constexpr int kPictureSize = 16;  // the buttons' pictures, at 96 DPI
constexpr int kFontPoints = 8;

// The notification code of a WM_COMMAND from the accelerator table.
constexpr int kFromAccelerator = 1;

std::wstring Wide(std::string_view text, UINT code_page = CP_UTF8) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void SetText(HWND window, std::string_view utf8) { SetWindowTextW(window, Wide(utf8).c_str()); }

// The picture `id` at `size` pixels: the image of that size in the icon
// file, or the next larger one made smaller, which stays sharper than a
// smaller one made larger. LoadIconWithScaleDown is in Common Controls 6
// only (which the manifest asks for), and not in mingw-w64's import
// library, so it is looked up.
HICON LoadPicture(HINSTANCE instance, int id, int size) {
  using LoadScaledDown = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  static const auto load_scaled_down = reinterpret_cast<LoadScaledDown>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"comctl32.dll"), "LoadIconWithScaleDown")));
  HICON icon = nullptr;
  if (load_scaled_down == nullptr ||
      FAILED(load_scaled_down(instance, MAKEINTRESOURCEW(id), size, size, &icon))) {
    icon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  }
  return icon;
}

bool Inside(HWND window, LPARAM point) {
  RECT client;
  GetClientRect(window, &client);
  return PtInRect(&client, POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)}) != FALSE;
}

}  // namespace

TCompressor::TCompressor(std::unique_ptr<velmar::THTMLCompressor> engine)
    : HTMLCompressor(std::move(engine)) {
  SaveDialog1.save = true;
}

TCompressor::~TCompressor() {
  // Before the font and the pictures go: the controls still use them.
  if (FHandle != nullptr) DestroyWindow(FHandle);
}

bool TCompressor::Create(HINSTANCE instance) {
  FInstance = instance;
  FKeys = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_Keys));
  return CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_Compressor), nullptr, DialogProc,
                            reinterpret_cast<LPARAM>(this)) != nullptr;
}

void TCompressor::Show(int show_command) {
  ShowWindow(FHandle, show_command);
  // WM_NEXTDLGCTL rather than SetFocus: the dialog remembers the control
  // and gives it the focus back whenever the window is activated again.
  SendMessageW(FHandle, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(IDC_Edit1)), TRUE);
}

void TCompressor::OpenWith(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path source = std::filesystem::absolute(file, error);
  if (error) source = file;
  source.make_preferred();
  ShowName(Control(IDC_Edit1), source.wstring());
  ShowName(Control(IDC_Edit2), steps::ProposedTarget(source).make_preferred().wstring());
}

bool TCompressor::PreTranslateMessage(MSG& message) {
  if (FHandle == nullptr || (message.hwnd != FHandle && !IsChild(FHandle, message.hwnd))) {
    return false;
  }
  if (TranslateAcceleratorW(FHandle, FKeys, &message)) return true;
  return IsDialogMessageW(FHandle, &message) != FALSE;
}

INT_PTR CALLBACK TCompressor::DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, lparam);
    reinterpret_cast<TCompressor*>(lparam)->FHandle = window;
  }
  auto* self = reinterpret_cast<TCompressor*>(GetWindowLongPtrW(window, DWLP_USER));
  if (self == nullptr) return FALSE;  // the messages before WM_INITDIALOG
  // An error that escapes a handler (memory running out in Compress) is
  // reported in a message box, and the message loop goes on. It must not
  // unwind through Windows' own frames.
  try {
    return self->HandleMessage(message, wparam, lparam);
  } catch (const std::exception& error) {
    self->ShowError(error.what());
  } catch (...) {
    self->ShowError("Unknown error");
  }
  return TRUE;
}

INT_PTR TCompressor::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog();
      return FALSE;  // the focus goes to Edit1 in Show, once the window is up
    case WM_COMMAND:
      Command(LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_DRAWITEM:
      DrawPictureButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_GETDPISCALEDSIZE:
      // The frame for the form's client size at the new DPI, rather than
      // the old frame scaled, whose borders do not grow in proportion.
      *reinterpret_cast<SIZE*>(lparam) = WindowSize(static_cast<UINT>(wparam));
      SetWindowLongPtrW(FHandle, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_DPICHANGED: {
      FDpi = HIWORD(wparam);
      const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(FHandle, nullptr, suggested.left, suggested.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ApplyDpi();
      return TRUE;
    }
    case WM_CLOSE:
      // Not DefDlgProc's IDCANCEL: Esc sends that too, and must not close.
      DestroyWindow(FHandle);
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return TRUE;
    case WM_NCDESTROY:
      FHandle = nullptr;
      FToolTips = nullptr;  // owned by the window, destroyed with it
      return FALSE;
    default:
      return FALSE;
  }
}

void TCompressor::Command(int id, int code) {
  switch (id) {
    case IDC_CompressBtn:  // a click, Space, or Alt+P from the accelerator table
      if (code == BN_CLICKED || code == kFromAccelerator) CompressBtnClick();
      break;
    case IDC_SpeedButton1:
      if (code == BN_CLICKED) SpeedButton1Click();
      break;
    case IDC_SpeedButton2:
      if (code == BN_CLICKED) SpeedButton2Click();
      break;
    case IDM_ChooseFile: {
      // The picture buttons take no focus, so the keyboard reaches their
      // dialogs from the boxes beside them, as in a box with a browse
      // button.
      const HWND focus = GetFocus();
      if (focus == Control(IDC_Edit1)) SpeedButton1Click();
      if (focus == Control(IDC_Edit2)) SpeedButton2Click();
      break;
    }
    case IDC_Edit1:
    case IDC_Edit2:
      // Each box's tooltip shows its whole name, however long.
      if (code == EN_CHANGE) SetToolTip(Control(id), WindowText(Control(id)));
      break;
    case IDOK:
    case IDCANCEL:
      break;  // Enter and Esc: there is no default and no cancel button
    default:
      break;
  }
}

void TCompressor::CompressBtnClick() {
  const steps::CompressionResult result = steps::CompressFiles(
      *HTMLCompressor, std::filesystem::path(WindowText(Control(IDC_Edit1))),
      std::filesystem::path(WindowText(Control(IDC_Edit2))), [this] {
        SetStatus(steps::kStatusCompressing);
        // seen during a long run, before the message loop is back
        RedrawWindow(FHandle, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      });
  if (const auto status = steps::StatusText(result)) {
    SetStatus(*status);
    SetToolTip(Control(IDC_Label3), Wide(steps::StatusToolTip(result)));
  }
}

void TCompressor::SpeedButton1Click() { ChooseFile(OpenHTMLDialog, Control(IDC_Edit1)); }

void TCompressor::SpeedButton2Click() { ChooseFile(SaveDialog1, Control(IDC_Edit2)); }

void TCompressor::InitDialog() {
  FDpi = GetDpiForWindow(FHandle);
  if (FDpi == 0) FDpi = USER_DEFAULT_SCREEN_DPI;
  // The dialog manager's own scaling follows dialog units, not the
  // form's pixels: turned off where Windows has it (10, version 1703 on).
  using SetBehavior = BOOL(WINAPI*)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS, DIALOG_DPI_CHANGE_BEHAVIORS);
  if (const auto set_behavior = reinterpret_cast<SetBehavior>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetDialogDpiChangeBehavior")))) {
    set_behavior(FHandle, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
  }
  const auto form_font = reinterpret_cast<HFONT>(SendMessageW(FHandle, WM_GETFONT, 0, 0));
  GetObjectW(form_font, sizeof FFormFont, &FFormFont);

  // The texts both windows share; the template holds the same for editors.
  SetText(FHandle, steps::kCaption);
  SetText(Control(IDC_Label1), steps::kSourceLabel);
  SetText(Control(IDC_Label2), steps::kTargetLabel);
  SetText(Control(IDC_Label3), steps::kStatusStart);
  SetText(Control(IDC_CompressBtn), steps::kCompressCaption);
  // A picture button's text is not drawn; it is the button's accessible name.
  SetText(Control(IDC_SpeedButton1), steps::kChooseSourceTip);
  SetText(Control(IDC_SpeedButton2), steps::kChooseTargetTip);
  for (int id : {IDC_SpeedButton1, IDC_SpeedButton2}) {
    SetWindowSubclass(Control(id), PictureButtonProc, 0, reinterpret_cast<DWORD_PTR>(this));
  }

  FToolTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, FHandle, nullptr, FInstance, nullptr);
  for (int id : {IDC_SpeedButton1, IDC_SpeedButton2, IDC_Label3, IDC_Edit1, IDC_Edit2}) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = FHandle;
    tool.uId = reinterpret_cast<UINT_PTR>(Control(id));
    tool.lpszText = const_cast<wchar_t*>(L"");  // an empty tip is never shown
    SendMessageW(FToolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  SetToolTip(Control(IDC_SpeedButton1), Wide(steps::kChooseSourceTip));
  SetToolTip(Control(IDC_SpeedButton2), Wide(steps::kChooseTargetTip));

  ApplyDpi();
  // Centred on the screen the window was made on, in the part of it that
  // the task bar leaves free.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(FHandle, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& free = monitor.rcWork;
  const SIZE size = WindowSize(FDpi);
  SetWindowPos(FHandle, nullptr, free.left + (free.right - free.left - size.cx) / 2,
               free.top + (free.bottom - free.top - size.cy) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCompressor::ApplyDpi() {
  LOGFONTW font = FFormFont;
  font.lfHeight = -MulDiv(kFontPoints, static_cast<int>(FDpi), 72);
  font.lfWidth = 0;
  Font new_font(CreateFontIndirectW(&font));
  for (const Placement& placement : kLayout) {
    SendMessageW(Control(placement.id), WM_SETFONT, reinterpret_cast<WPARAM>(new_font.get()),
                 FALSE);
  }
  FFont = std::move(new_font);  // the old one only now: no control uses it any more

  const int picture = Scale(kPictureSize);
  FOpenPicture.reset(LoadPicture(FInstance, IDI_Open, picture));
  FSavePicture.reset(LoadPicture(FInstance, IDI_Save, picture));
  Icon compress(LoadPicture(FInstance, IDI_Compress, picture));
  SendMessageW(Control(IDC_CompressBtn), BM_SETIMAGE, IMAGE_ICON,
               reinterpret_cast<LPARAM>(compress.get()));
  FCompressPicture = std::move(compress);

  Icon small(LoadPicture(FInstance, IDI_Icon, GetSystemMetricsForDpi(SM_CXSMICON, FDpi)));
  Icon big(LoadPicture(FInstance, IDI_Icon, GetSystemMetricsForDpi(SM_CXICON, FDpi)));
  SendMessageW(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
  SendMessageW(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
  FSmallIcon = std::move(small);
  FBigIcon = std::move(big);

  for (const Placement& placement : kLayout) {
    if (placement.fits_text) {
      FitLabel(placement.id);
    } else {
      SetWindowPos(Control(placement.id), nullptr, Scale(placement.left), Scale(placement.top),
                   Scale(placement.width), Scale(placement.height), SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  FitClientArea();
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TCompressor::FitClientArea() {
  SIZE size = WindowSize(FDpi);
  SetWindowPos(FHandle, nullptr, 0, 0, size.cx, size.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The frame as drawn may differ from the one computed for the DPI (a
  // system that keeps drawing frames at its own DPI): the client area
  // decides.
  RECT client;
  GetClientRect(FHandle, &client);
  const int wrong_width = client.right - Scale(kClientWidth);
  const int wrong_height = client.bottom - Scale(kClientHeight);
  if (wrong_width != 0 || wrong_height != 0) {
    size.cx -= wrong_width;
    size.cy -= wrong_height;
    SetWindowPos(FHandle, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TCompressor::FitLabel(int id) {
  const auto placement = std::find_if(std::begin(kLayout), std::end(kLayout),
                                      [id](const Placement& p) { return p.id == id; });
  const HWND label = Control(id);
  const std::wstring text = WindowText(label);
  RECT extent{};
  const HDC dc = GetDC(label);
  const HGDIOBJ old_font = SelectObject(dc, FFont.get());
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old_font);
  ReleaseDC(label, dc);
  SetWindowPos(label, nullptr, Scale(placement->left), Scale(placement->top), extent.right,
               extent.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE TCompressor::WindowSize(UINT dpi) const {
  RECT frame{0, 0, MulDiv(kClientWidth, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
             MulDiv(kClientHeight, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI)};
  AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_EXSTYLE)), dpi);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

int TCompressor::Scale(int pixels) const noexcept {
  return MulDiv(pixels, static_cast<int>(FDpi), USER_DEFAULT_SCREEN_DPI);
}

void TCompressor::SetStatus(std::string_view text) {
  SetText(Control(IDC_Label3), text);
  FitLabel(IDC_Label3);
}

void TCompressor::SetToolTip(HWND control, const std::wstring& text) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = FHandle;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<wchar_t*>(text.c_str());  // copied by the control
  SendMessageW(FToolTips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TCompressor::ShowName(HWND edit, const std::wstring& name) {
  // A name longer than its box shows its end, the file's own name; the
  // tooltip holds all of it.
  SetWindowTextW(edit, name.c_str());
  const int end = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void TCompressor::ChooseFile(RememberingDialog& chooser, HWND edit) {
  // "HTML files|*.html;...|All files (*.*)|*.*" with each "|" as a 0, and
  // one more 0 to end the list.
  std::wstring filter =
      Wide(steps::DialogFilter(chooser.save ? steps::kSavePatterns : steps::kOpenPatterns));
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  filter.push_back(L'\0');
  const std::wstring extension = Wide(steps::kDefaultExtension);
  // Room for the longest name Windows takes, \\?\ paths included.
  std::wstring name = chooser.confirmed_name;
  name.resize(std::max<std::size_t>(name.size() + 1, 32768), L'\0');

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = FHandle;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = chooser.confirmed_filter;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrDefExt = extension.c_str();
  // The only option: no read-only check box. So the open dialog takes the
  // name of a file that does not exist yet, and the save dialog replaces a
  // file without asking.
  dialog.Flags = OFN_HIDEREADONLY;

  // The open dialog moves the working folder to the one chosen in it
  // (OFN_NOCHANGEDIR does not stop it), which would change what a
  // relative name typed into a box means.
  std::wstring folder(MAX_PATH, L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  if (folder.size() >= MAX_PATH) {
    folder.resize(folder.size() + 1);
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  }
  const BOOL confirmed = chooser.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
  if (!confirmed) return;  // cancelled: nothing changes

  chooser.confirmed_name = name.c_str();
  chooser.confirmed_filter = dialog.nFilterIndex;
  ShowName(edit, chooser.confirmed_name);
}

void TCompressor::DrawPictureButton(const DRAWITEMSTRUCT& item) {
  // Flat: no frame until the mouse is over the button, a raised one then,
  // a sunken one while it is pressed, and the picture moved with it.
  const bool down = (item.itemState & ODS_SELECTED) != 0;
  const bool hot = item.hwndItem == FHotButton;
  RECT frame = item.rcItem;
  FillRect(item.hDC, &frame, GetSysColorBrush(COLOR_BTNFACE));
  if (down) {
    DrawEdge(item.hDC, &frame, BDR_SUNKENOUTER, BF_RECT);
  } else if (hot) {
    DrawEdge(item.hDC, &frame, BDR_RAISEDINNER, BF_RECT);
  }
  const HICON picture = item.CtlID == IDC_SpeedButton1 ? FOpenPicture.get() : FSavePicture.get();
  const int size = Scale(kPictureSize);
  const int shift = down ? Scale(1) : 0;
  DrawIconEx(item.hDC, frame.left + (frame.right - frame.left - size) / 2 + shift,
             frame.top + (frame.bottom - frame.top - size) / 2 + shift, picture, size, size, 0,
             nullptr, DI_NORMAL);
}

LRESULT CALLBACK TCompressor::PictureButtonProc(HWND button, UINT message, WPARAM wparam,
                                                LPARAM lparam, UINT_PTR, DWORD_PTR self_data) {
  TCompressor& self = *reinterpret_cast<TCompressor*>(self_data);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The button's own handling would take the focus from the box the
      // user types in; this presses it and leaves the focus where it is.
      SetCapture(button);
      SendMessageW(button, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_MOUSEMOVE:
      if (self.FHotButton != button) {
        self.FHotButton = button;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button, 0};
        TrackMouseEvent(&track);
        InvalidateRect(button, nullptr, FALSE);
      }
      if (GetCapture() == button) SendMessageW(button, BM_SETSTATE, Inside(button, lparam), 0);
      return 0;
    case WM_MOUSELEAVE:
      if (self.FHotButton == button) {
        self.FHotButton = nullptr;
        InvalidateRect(button, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() != button) return 0;
      const bool inside = Inside(button, lparam);
      ReleaseCapture();  // WM_CAPTURECHANGED lifts the button
      if (inside) {
        SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      SendMessageW(button, BM_SETSTATE, FALSE, 0);
      return 0;
    case WM_SETFOCUS: {
      // Never the focus's home (a screen reader may move it here): it goes
      // back where it came from.
      const auto previous = reinterpret_cast<HWND>(wparam);
      SetFocus(previous != nullptr && IsChild(GetParent(button), previous)
                   ? previous
                   : GetDlgItem(GetParent(button), IDC_Edit1));
      return 0;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(button, PictureButtonProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(button, message, wparam, lparam);
}

void TCompressor::ShowError(const char* what) {
  // The text comes from the C++ library, in the system's code page.
  MessageBoxW(FHandle, Wide(what, CP_ACP).c_str(), Wide(steps::kCaption).c_str(),
              MB_OK | MB_ICONERROR);
}
