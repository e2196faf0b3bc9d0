// The real Win32 window, driven without a screen (under wine's null
// graphics driver in ./test.sh): the form's texts, tab order and geometry
// at the window's DPI and after WM_DPICHANGED; Compress pressed with the
// mouse message and with Alt+P through the window's own message filter;
// both file dialogs answered from inside their modal loops; failures and
// an exception from the engine; names beyond ASCII from end to end.
//
//   window_selftest.exe [--expect-dpi=N] [GoogleTest flags]
//
// --expect-dpi names the DPI the system gives the window when it is made
// (96 unless the system is set otherwise); the test checks that the window
// took it, and the geometry for it.

#include <gtest/gtest.h>

// <windows.h> first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
// clang-format on
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CompressorSteps.h"
#include "HTMLCompressor.h"
#include "Unit_Compressor.h"
#include "resource.h"

// RECT lives in the global namespace, where GoogleTest's comparisons look.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

namespace {

namespace fs = std::filesystem;

UINT g_expected_dpi = USER_DEFAULT_SCREEN_DPI;

// Ends the process if what it guards (a dialog that should close) takes
// longer than 20 seconds: a test that waits for a dialog nobody closes
// fails instead of hanging.
class Watchdog {
 public:
  explicit Watchdog(const char* what) : what_(what) {
    done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
  }
  ~Watchdog() {
    SetEvent(done_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(done_);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  static DWORD WINAPI Watch(void* self) {
    const auto& watchdog = *static_cast<Watchdog*>(self);
    if (WaitForSingleObject(watchdog.done_, 20000) == WAIT_TIMEOUT) {
      std::fprintf(stderr, "watchdog: %s still open after 20 s\n", watchdog.what_);
      std::fflush(stderr);
      ExitProcess(3);
    }
    return 0;
  }
  const char* what_;
  HANDLE done_ = nullptr;
  HANDLE thread_ = nullptr;
};

std::wstring Wide(std::string_view utf8) {
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(
                        CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                      static_cast<int>(wide.size()));
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  const fs::path path(wide);
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

std::wstring Text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

int Scale(int pixels, UINT dpi) {
  return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

// A control's place in its parent's client area.
RECT Bounds(HWND control) {
  RECT bounds;
  GetWindowRect(control, &bounds);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

// The width and height of an icon's image.
SIZE IconSize(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return SIZE{0, 0};
  BITMAP bitmap{};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return SIZE{bitmap.bmWidth, bitmap.bmHeight};
}

// Runs the window's message loop until nothing is left to do: every
// message through TCompressor::PreTranslateMessage first, as in wWinMain.
void Pump(TCompressor& window) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;  // from a window of an earlier test
    if (window.PreTranslateMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Presses `keys` in order and lets them go in reverse, as a user's
// fingers do, through the system's input queue.
void Press(const std::vector<WORD>& keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *key;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)),
            inputs.size());
}

// The windows of this thread with class `class_name` that `owner` owns.
std::vector<HWND> OwnedWindows(HWND owner, const wchar_t* class_name) {
  struct Search {
    HWND owner;
    const wchar_t* class_name;
    std::vector<HWND> found;
  } search{owner, class_name, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (GetWindow(window, GW_OWNER) == s.owner && ClassOf(window) == s.class_name) {
          s.found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What the window's tooltip control holds for `control`.
std::wstring ToolTip(TCompressor& window, HWND control) {
  const std::vector<HWND> tips = OwnedWindows(window.Handle(), TOOLTIPS_CLASSW);
  if (tips.size() != 1) return L"<no tooltip control>";
  wchar_t text[4096] = {};
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = window.Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text;
  SendMessageW(tips.front(), TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
  return text;
}

// Runs `open`, which opens a modal dialog (a file dialog or a message
// box) owned by the window, and hands the dialog to `act` from inside its
// own modal loop, through a timer. `act` must close it. False when no
// dialog came up.
bool WithDialog(TCompressor& window, const std::function<void()>& open,
                const std::function<void(HWND)>& act, const char* what) {
  struct Pending {
    HWND owner;
    const std::function<void(HWND)>* act;
    int seen = 0;  // ticks the dialog has been up: act once its loop runs
    bool acted = false;
  };
  static Pending* pending = nullptr;
  Pending state{window.Handle(), &act};
  pending = &state;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    if (pending == nullptr || pending->acted) return;
    for (HWND dialog : OwnedWindows(pending->owner, L"#32770")) {
      if (!IsWindowVisible(dialog) || ++pending->seen < 3) continue;
      pending->acted = true;
      (*pending->act)(dialog);
      return;
    }
  });
  {
    Watchdog watchdog(what);
    open();
  }
  KillTimer(nullptr, timer);
  pending = nullptr;
  return state.acted;
}

// The file dialog's name box: the edit box of its combo box (an extended
// one in wine and Windows), or a plain edit box in older dialogs.
HWND NameBox(HWND dialog) {
  const HWND combo = GetDlgItem(dialog, cmb13);
  if (combo == nullptr) return GetDlgItem(dialog, edt1);
  if (ClassOf(combo) == WC_COMBOBOXEXW) {
    return reinterpret_cast<HWND>(SendMessageW(combo, CBEM_GETEDITCONTROL, 0, 0));
  }
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  GetComboBoxInfo(combo, &info);
  return info.hwndItem;
}

// Types `name` into the file dialog's name box and presses OK.
void Confirm(HWND dialog, const std::wstring& name) {
  ASSERT_NE(NameBox(dialog), nullptr);
  SetWindowTextW(NameBox(dialog), name.c_str());
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void Cancel(HWND dialog) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

std::string ReadFile(const fs::path& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const fs::path& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// What the engine itself makes of `source`: the bytes the window must write.
std::string EngineResult(const fs::path& source) {
  velmar::THTMLCompressor engine;
  if (!engine.LoadFromFile(source)) return "<unreadable>";
  engine.Compress();
  return std::string(engine.Document());
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              (L"velmar-window-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               Wide(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Makes and shows the window, and lets it settle.
  static void Make(TCompressor& window) {
    ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr)));
    window.Show(SW_SHOWNORMAL);
    SetForegroundWindow(window.Handle());
    Pump(window);
  }
  static HWND Item(TCompressor& window, int id) { return GetDlgItem(window.Handle(), id); }
  static std::wstring Status(TCompressor& window) { return Text(Item(window, IDC_Label3)); }
  static void Fill(TCompressor& window, const fs::path& source, const fs::path& target) {
    SendMessageW(Item(window, IDC_Edit1), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(source.wstring().c_str()));
    SendMessageW(Item(window, IDC_Edit2), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(target.wstring().c_str()));
  }
  static void Click(TCompressor& window, int id) {
    SendMessageW(Item(window, id), BM_CLICK, 0, 0);
    Pump(window);
  }
  void Compress(TCompressor& window, const fs::path& source, const fs::path& target) {
    Fill(window, source, target);
    Click(window, IDC_CompressBtn);
  }

  // The form's geometry at `dpi`: every control at its pixels scaled, the
  // labels as wide and high as their text in the window's font, the font
  // and the pictures for that DPI.
  static void ExpectGeometry(TCompressor& window, UINT dpi) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
    EXPECT_EQ(window.Dpi(), dpi);
    RECT client;
    GetClientRect(window.Handle(), &client);
    EXPECT_EQ(client.right, Scale(305, dpi));
    EXPECT_EQ(client.bottom, Scale(130, dpi));
    const struct {
      int id;
      int left, top, width, height;
    } boxes[] = {
        {IDC_CompressBtn, 106, 106, 85, 23}, {IDC_Edit1, 8, 24, 265, 21},
        {IDC_SpeedButton1, 280, 24, 23, 22}, {IDC_Edit2, 8, 64, 265, 21},
        {IDC_SpeedButton2, 280, 64, 23, 22},
    };
    for (const auto& box : boxes) {
      SCOPED_TRACE(box.id);
      const int left = Scale(box.left, dpi);
      const int top = Scale(box.top, dpi);
      EXPECT_EQ(Bounds(Item(window, box.id)),
                (RECT{left, top, left + Scale(box.width, dpi), top + Scale(box.height, dpi)}));
    }
    const struct {
      int id;
      int left, top;
    } labels[] = {{IDC_Label1, 8, 8}, {IDC_Label2, 8, 48}, {IDC_Label3, 8, 88}};
    for (const auto& label : labels) {
      SCOPED_TRACE(label.id);
      const HWND control = Item(window, label.id);
      const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
      LOGFONTW description{};
      GetObjectW(font, sizeof description, &description);
      EXPECT_EQ(description.lfHeight, -MulDiv(8, static_cast<int>(dpi), 72));
      const std::wstring text = Text(control);
      SIZE extent{};
      const HDC dc = GetDC(control);
      const HGDIOBJ old = SelectObject(dc, font);
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      SelectObject(dc, old);
      ReleaseDC(control, dc);
      EXPECT_GT(extent.cx, 0);
      const int left = Scale(label.left, dpi);
      const int top = Scale(label.top, dpi);
      EXPECT_EQ(Bounds(control), (RECT{left, top, left + extent.cx, top + extent.cy}));
    }
    const auto picture = reinterpret_cast<HICON>(
        SendMessageW(Item(window, IDC_CompressBtn), BM_GETIMAGE, IMAGE_ICON, 0));
    EXPECT_EQ(IconSize(picture).cx, Scale(16, dpi));
    const auto small =
        reinterpret_cast<HICON>(SendMessageW(window.Handle(), WM_GETICON, ICON_SMALL, 0));
    const auto big =
        reinterpret_cast<HICON>(SendMessageW(window.Handle(), WM_GETICON, ICON_BIG, 0));
    EXPECT_EQ(IconSize(small).cx, GetSystemMetricsForDpi(SM_CXSMICON, dpi));
    EXPECT_EQ(IconSize(big).cx, GetSystemMetricsForDpi(SM_CXICON, dpi));
  }

  // Moves the window to a screen of `dpi`, as Windows tells it: first
  // asking for the window's size there, then with the new DPI and the
  // place Windows suggests. Windows changes the frame's metrics with the
  // DPI; wine keeps drawing frames at the system's DPI, so the window
  // must go by its client area.
  static void ChangeDpi(TCompressor& window, UINT dpi) {
    SIZE size{};
    EXPECT_TRUE(
        SendMessageW(window.Handle(), WM_GETDPISCALEDSIZE, dpi, reinterpret_cast<LPARAM>(&size)));
    EXPECT_GT(size.cx, Scale(305, dpi));
    EXPECT_GT(size.cy, Scale(130, dpi));
    RECT suggested;
    GetWindowRect(window.Handle(), &suggested);
    OffsetRect(&suggested, 10, 10);
    suggested.right = suggested.left + size.cx;
    suggested.bottom = suggested.top + size.cy;
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT frame;
    GetWindowRect(window.Handle(), &frame);
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.top, suggested.top);
  }

  fs::path folder_;
};

TEST_F(WindowTest, WindowAsDesigned) {
  TCompressor window;
  Make(window);
  const HWND handle = window.Handle();
  EXPECT_EQ(Text(handle), L"Velmar HTML Compressor");
  const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);  // a single border, not resizable
  EXPECT_EQ(Text(Item(window, IDC_Label1)), L"Source File:");
  EXPECT_EQ(Text(Item(window, IDC_Label2)), L"Target File:");
  EXPECT_EQ(Status(window), L"Please select input- and output file!");
  EXPECT_EQ(Text(Item(window, IDC_CompressBtn)), L"Com&press");
  EXPECT_EQ(Text(Item(window, IDC_Edit1)), L"");
  EXPECT_EQ(Text(Item(window, IDC_Edit2)), L"");
  EXPECT_EQ(ToolTip(window, Item(window, IDC_Label3)), L"");

  // Made at the system's DPI, and laid out for it.
  EXPECT_EQ(GetDpiForWindow(handle), g_expected_dpi);
  ExpectGeometry(window, g_expected_dpi);

  // Centred in the part of the screen the task bar leaves free.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT frame;
  GetWindowRect(handle, &frame);
  EXPECT_LE(std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)), 1);
  EXPECT_LE(std::abs((frame.top + frame.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)), 1);

  // The picture buttons: flat, drawn by the window, out of the tab order,
  // with their tooltips; their text is their accessible name.
  const struct {
    int id;
    const wchar_t* help;
  } picture_buttons[] = {{IDC_SpeedButton1, L"Choose the source file (F4)"},
                         {IDC_SpeedButton2, L"Choose the target file (F4)"}};
  for (const auto& [id, help] : picture_buttons) {
    const HWND button = Item(window, id);
    EXPECT_EQ(GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_FALSE(GetWindowLongPtrW(button, GWL_STYLE) & WS_TABSTOP);
    EXPECT_EQ(ToolTip(window, button), help);
    EXPECT_EQ(Text(button), help);
  }
  EXPECT_EQ(GetWindowLongPtrW(Item(window, IDC_CompressBtn), GWL_STYLE) & BS_TYPEMASK,
            BS_PUSHBUTTON);  // not the default button

  // Focus in Source File; the tab order runs CompressBtn, Edit1, Edit2.
  EXPECT_EQ(GetFocus(), Item(window, IDC_Edit1));
  const HWND button = Item(window, IDC_CompressBtn);
  EXPECT_EQ(GetNextDlgTabItem(handle, button, FALSE), Item(window, IDC_Edit1));
  EXPECT_EQ(GetNextDlgTabItem(handle, Item(window, IDC_Edit1), FALSE), Item(window, IDC_Edit2));
  EXPECT_EQ(GetNextDlgTabItem(handle, Item(window, IDC_Edit2), FALSE), button);
  EXPECT_EQ(GetNextDlgTabItem(handle, button, TRUE), Item(window, IDC_Edit2));
  // And so does the Tab key, through the message loop.
  SendMessageW(handle, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
  for (int id : {IDC_Edit1, IDC_Edit2, IDC_CompressBtn}) {
    Press({VK_TAB});
    Pump(window);
    EXPECT_EQ(GetFocus(), Item(window, id));
  }
}

TEST_F(WindowTest, GeometryFollowsTheDpi) {
  TCompressor window;
  Make(window);
  ExpectGeometry(window, g_expected_dpi);
  for (UINT dpi : {192u, 144u, 120u, 96u}) {
    ChangeDpi(window, dpi);
    ExpectGeometry(window, dpi);
  }
  // A status text set at the new DPI is measured in its font.
  ChangeDpi(window, 192);
  Compress(window, folder_ / "missing.html", folder_ / "out.html");
  ExpectGeometry(window, 192);
  EXPECT_EQ(Status(window), L"Source file could not be read!");
}

TEST_F(WindowTest, EmptyBoxChangesNothing) {
  WriteFile(folder_ / "in.html", "a  b");
  const struct {
    const char* name;
    fs::path source, target;
  } rows[] = {
      {"both empty", "", ""},
      {"no target", folder_ / "in.html", ""},
      {"no source", "", folder_ / "out.html"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TCompressor window;
    Make(window);
    Compress(window, row.source, row.target);
    EXPECT_EQ(Status(window), L"Please select input- and output file!");
    EXPECT_FALSE(fs::exists(folder_ / "out.html"));
  }
}

TEST_F(WindowTest, CompressWritesTheEnginesBytes) {
  const std::string page =
      "<html>\r\n<body>\r\n  <p align=\"center\">  <strong>Hello</strong>\r\n  world</p>\r\n"
      "  <a href=\"x.htm\">Next  page</a>\r\n</body>\r\n</html>\r\n";
  WriteFile(folder_ / "page.html", page);
  WriteFile(folder_ / "page.min.html", "old");
  TCompressor window;
  Make(window);
  Compress(window, folder_ / "page.html", folder_ / "page.min.html");
  EXPECT_EQ(Status(window), L"Compressing done...");
  const std::string expected = EngineResult(folder_ / "page.html");
  EXPECT_EQ(ReadFile(folder_ / "page.min.html"), expected);
  EXPECT_EQ(expected,
            "<html><body> <center> <b>Hello</b> world</center> <a href=x.htm>Next "
            "page</a></body></html>");
  // The status line's tooltip gives the saving; the line keeps its text.
  EXPECT_EQ(ToolTip(window, Item(window, IDC_Label3)), L"127 -> 91 bytes, -28.3%");
  // The same file as source and target is replaced by its compressed form.
  Compress(window, folder_ / "page.min.html", folder_ / "page.min.html");
  EXPECT_EQ(ReadFile(folder_ / "page.min.html"), expected);
}

TEST_F(WindowTest, AltPPressesCompressFromAnyBox) {
  WriteFile(folder_ / "alt.html", "a   b");
  for (int box : {IDC_Edit1, IDC_Edit2}) {
    SCOPED_TRACE(box);
    fs::remove(folder_ / "alt.min.html");
    TCompressor window;
    Make(window);
    Fill(window, folder_ / "alt.html", folder_ / "alt.min.html");
    SendMessageW(window.Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(window, box)), TRUE);
    Press({VK_MENU, 'P'});
    Pump(window);
    EXPECT_EQ(Status(window), L"Compressing done...");
    EXPECT_EQ(ReadFile(folder_ / "alt.min.html"), "a b");
    EXPECT_EQ(GetFocus(), Item(window, box));  // the focus stays in the box
  }
}

TEST_F(WindowTest, EnterAndEscapeDoNothing) {
  WriteFile(folder_ / "keys.html", "x");
  TCompressor window;
  Make(window);
  Fill(window, folder_ / "keys.html", folder_ / "keys.min.html");
  for (int box : {IDC_Edit1, IDC_Edit2}) {
    SendMessageW(window.Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(window, box)), TRUE);
    Press({VK_RETURN});
    Press({VK_ESCAPE});
    Pump(window);
  }
  EXPECT_TRUE(IsWindow(window.Handle()));
  EXPECT_TRUE(IsWindowVisible(window.Handle()));
  EXPECT_FALSE(fs::exists(folder_ / "keys.min.html"));
  EXPECT_EQ(Status(window), L"Please select input- and output file!");

  // The close button (the system menu's Close) ends the message loop.
  const HWND handle = window.Handle();
  SendMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(handle));
  MSG quit{};
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(WindowTest, FailuresSayWhatFailedAndWhy) {
  WriteFile(folder_ / "ok.html", "x  y");
  WriteFile(folder_ / "empty.html", "");
  TCompressor window;
  Make(window);
  const HWND status = Item(window, IDC_Label3);
  Compress(window, folder_ / "ok.html", folder_ / "t0.html");
  EXPECT_EQ(ToolTip(window, status), L"4 -> 3 bytes, -25.0%");

  // The tooltip gives the system's reason, not the last run's saving.
  const std::wstring no_such_file =
      Wide(std::make_error_code(std::errc::no_such_file_or_directory).message());
  Compress(window, folder_ / "missing.html", folder_ / "t1.html");
  EXPECT_EQ(Status(window), L"Source file could not be read!");
  EXPECT_EQ(ToolTip(window, status), no_such_file);
  EXPECT_FALSE(fs::exists(folder_ / "t1.html"));

  // A folder where the source should be cannot be read either.
  fs::create_directory(folder_ / "folder.html");
  Compress(window, folder_ / "folder.html", folder_ / "t1.html");
  EXPECT_EQ(Status(window), L"Source file could not be read!");
  EXPECT_NE(ToolTip(window, status), L"");

  Compress(window, folder_ / "ok.html", folder_ / "nowhere" / "t2.html");
  EXPECT_EQ(Status(window), L"Target file could not be written!");
  EXPECT_EQ(ToolTip(window, status), no_such_file);
  EXPECT_FALSE(fs::exists(folder_ / "nowhere"));

  // A folder where the target should be: it stays a folder.
  Compress(window, folder_ / "ok.html", folder_ / "folder.html");
  EXPECT_EQ(Status(window), L"Target file could not be written!");
  EXPECT_TRUE(fs::is_directory(folder_ / "folder.html"));

  Compress(window, folder_ / "empty.html", folder_ / "t3.html");
  EXPECT_EQ(Status(window), L"Compressing done...");
  EXPECT_EQ(ReadFile(folder_ / "t3.html"), "");
}

// An engine whose Compress runs out of memory.
class ExhaustedEngine : public velmar::THTMLCompressor {
 public:
  void Compress() override { throw std::bad_alloc(); }
};

TEST_F(WindowTest, AnExceptionIsReportedAndTheLoopGoesOn) {
  WriteFile(folder_ / "big.html", "a  b");
  TCompressor window(std::make_unique<ExhaustedEngine>());
  Make(window);
  Fill(window, folder_ / "big.html", folder_ / "big.min.html");
  std::wstring reported;
  ASSERT_TRUE(WithDialog(
      window, [&] { Click(window, IDC_CompressBtn); },
      [&](HWND box) {
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          if (ClassOf(child) == L"Static") reported += Text(child);
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      },
      "the error message box"));
  EXPECT_NE(reported.find(L"bad_alloc"), std::wstring::npos) << Narrow(reported);
  // The handler ended inside Compress: no save, the status as it was then.
  EXPECT_EQ(Status(window), L"Compressing...");
  EXPECT_FALSE(fs::exists(folder_ / "big.min.html"));
  // The window goes on taking keys.
  SendMessageW(window.Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(window, IDC_Edit1)),
               TRUE);
  Press({VK_TAB});
  Pump(window);
  EXPECT_EQ(GetFocus(), Item(window, IDC_Edit2));
}

TEST_F(WindowTest, DialogsFillTheirBoxAndRememberTheirName) {
  const fs::path chosen = folder_ / "chosen.html";
  TCompressor window;
  Make(window);
  const HWND edit1 = Item(window, IDC_Edit1);
  const auto open_dialog = [&] { Click(window, IDC_SpeedButton1); };
  SetWindowTextW(edit1, L"typed.html");

  // At first: no name, "HTML files"; the filter box offers the two
  // filters. Cancelling changes nothing.
  std::wstring shown_name = L"<not shown>";
  std::vector<std::wstring> filters;
  LRESULT shown_filter = -1;
  ASSERT_TRUE(WithDialog(
      window, open_dialog,
      [&](HWND dialog) {
        shown_name = Text(NameBox(dialog));
        const HWND filter_box = GetDlgItem(dialog, cmb1);
        shown_filter = SendMessageW(filter_box, CB_GETCURSEL, 0, 0);
        for (LRESULT k = 0; k < SendMessageW(filter_box, CB_GETCOUNT, 0, 0); ++k) {
          std::wstring item(
              static_cast<std::size_t>(SendMessageW(filter_box, CB_GETLBTEXTLEN, k, 0)) + 1, L'\0');
          item.resize(static_cast<std::size_t>(
              SendMessageW(filter_box, CB_GETLBTEXT, k, reinterpret_cast<LPARAM>(item.data()))));
          filters.push_back(item);
        }
        Cancel(dialog);
      },
      "the open dialog"));
  EXPECT_EQ(shown_name, L"");
  EXPECT_EQ(shown_filter, 0);
  EXPECT_EQ(filters, (std::vector<std::wstring>{L"HTML files", L"All files (*.*)"}));
  EXPECT_EQ(Text(edit1), L"typed.html");

  ASSERT_TRUE(WithDialog(
      window, open_dialog, [&](HWND dialog) { Confirm(dialog, chosen.wstring()); },
      "the open dialog"));
  EXPECT_EQ(Text(edit1), chosen.wstring());
  EXPECT_EQ(ToolTip(window, edit1), chosen.wstring());

  // Opened again after the box was typed over: the dialog shows its own
  // last confirmed name, in its folder.
  SetWindowTextW(edit1, L"other.html");
  std::wstring shown_folder;
  ASSERT_TRUE(WithDialog(
      window, open_dialog,
      [&](HWND dialog) {
        shown_name = Text(NameBox(dialog));
        wchar_t folder[MAX_PATH] = {};
        SendMessageW(dialog, CDM_GETFOLDERPATH, std::size(folder),
                     reinterpret_cast<LPARAM>(folder));
        shown_folder = folder;
        Cancel(dialog);
      },
      "the open dialog"));
  EXPECT_EQ(shown_name, L"chosen.html");
  EXPECT_EQ(fs::path(shown_folder), folder_);
  EXPECT_EQ(Text(edit1), L"other.html");

  // The filter confirmed last comes back too.
  ASSERT_TRUE(WithDialog(
      window, open_dialog,
      [&](HWND dialog) {
        const HWND filter_box = GetDlgItem(dialog, cmb1);
        // What the box tells the dialog when the user picks an entry.
        SendMessageW(filter_box, CB_SETCURSEL, 1, 0);
        for (WORD notification : {CBN_SELENDOK, CBN_SELCHANGE}) {
          SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, notification),
                       reinterpret_cast<LPARAM>(filter_box));
        }
        Confirm(dialog, (folder_ / "any.txt").wstring());
      },
      "the open dialog"));
  EXPECT_EQ(Text(edit1), (folder_ / "any.txt").wstring());
  ASSERT_TRUE(WithDialog(
      window, open_dialog,
      [&](HWND dialog) {
        shown_filter = SendMessageW(GetDlgItem(dialog, cmb1), CB_GETCURSEL, 0, 0);
        Cancel(dialog);
      },
      "the open dialog"));
  EXPECT_EQ(shown_filter, 1);

  // A name typed without an extension gets ".htm" in the save dialog,
  // which fills Target File and leaves Source File alone.
  const HWND edit2 = Item(window, IDC_Edit2);
  ASSERT_TRUE(WithDialog(
      window, [&] { Click(window, IDC_SpeedButton2); },
      [&](HWND dialog) { Confirm(dialog, (folder_ / "out").wstring()); }, "the save dialog"));
  EXPECT_EQ(Text(edit2), (folder_ / "out.htm").wstring());
  EXPECT_EQ(Text(edit1), (folder_ / "any.txt").wstring());
  // It does not ask before replacing a file.
  WriteFile(folder_ / "exists.htm", "old");
  ASSERT_TRUE(WithDialog(
      window, [&] { Click(window, IDC_SpeedButton2); },
      [&](HWND dialog) { Confirm(dialog, (folder_ / "exists.htm").wstring()); },
      "the save dialog"));
  EXPECT_EQ(Text(edit2), (folder_ / "exists.htm").wstring());
}

// F4 and Alt+Down open the dialog of the box that has the focus.
TEST_F(WindowTest, KeysOpenTheDialogOfTheFocusedBox) {
  const struct {
    const char* name;
    int box, other;
    std::vector<WORD> keys;
  } rows[] = {
      {"F4 in Source File", IDC_Edit1, IDC_Edit2, {VK_F4}},
      {"Alt+Down in Source File", IDC_Edit1, IDC_Edit2, {VK_MENU, VK_DOWN}},
      {"F4 in Target File", IDC_Edit2, IDC_Edit1, {VK_F4}},
      {"Alt+Down in Target File", IDC_Edit2, IDC_Edit1, {VK_MENU, VK_DOWN}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TCompressor window;
    Make(window);
    const HWND edit = Item(window, row.box);
    const fs::path chosen = folder_ / "by-key.html";
    ASSERT_TRUE(WithDialog(
        window,
        [&] {
          SendMessageW(window.Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
          Press(row.keys);
          Pump(window);
        },
        [&](HWND dialog) { Confirm(dialog, chosen.wstring()); }, row.name));
    EXPECT_EQ(Text(edit), chosen.wstring());
    EXPECT_EQ(Text(Item(window, row.other)), L"");
    EXPECT_EQ(GetFocus(), edit);
  }
  // Elsewhere F4 does nothing.
  TCompressor window;
  Make(window);
  SendMessageW(window.Handle(), WM_NEXTDLGCTL,
               reinterpret_cast<WPARAM>(Item(window, IDC_CompressBtn)), TRUE);
  EXPECT_FALSE(WithDialog(
      window,
      [&] {
        Press({VK_F4});
        Pump(window);
      },
      Cancel, "a dialog F4 should not open"));
}

// The picture buttons never take the focus, and are flat: no frame until
// the mouse is over them.
TEST_F(WindowTest, PictureButtonsAreFlatAndLeaveTheFocus) {
  TCompressor window;
  Make(window);
  const HWND edit2 = Item(window, IDC_Edit2);
  SendMessageW(window.Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit2), TRUE);
  ASSERT_TRUE(WithDialog(
      window, [&] { Click(window, IDC_SpeedButton1); }, Cancel, "the open dialog"));
  EXPECT_EQ(GetFocus(), edit2);

  // The corner pixel: the face colour, the light edge of a raised frame
  // under the mouse, the dark edge of a sunken one while pressed.
  const HWND button = Item(window, IDC_SpeedButton2);
  const auto corner = [button] {
    RECT client;
    GetClientRect(button, &client);
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF colour = GetPixel(dc, 0, 0);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return colour;
  };
  EXPECT_EQ(corner(), GetSysColor(COLOR_BTNFACE));
  SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(corner(), GetSysColor(COLOR_BTNHIGHLIGHT));
  SendMessageW(button, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(corner(), GetSysColor(COLOR_BTNSHADOW));
  SendMessageW(button, BM_SETSTATE, FALSE, 0);
  SendMessageW(button, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(corner(), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetFocus(), edit2);
}

// "Open with": a long name shows its end (the file's own name), and each
// box's tooltip all of it.
TEST_F(WindowTest, OpenWithFillsBothBoxesAndShowsTheEnd) {
  const fs::path deep = folder_ / std::wstring(60, L'd') / std::wstring(60, L'e') / L"page.html";
  TCompressor window;
  Make(window);
  window.OpenWith(deep);
  Pump(window);
  EXPECT_EQ(Text(Item(window, IDC_Edit1)), deep.wstring());
  EXPECT_EQ(Text(Item(window, IDC_Edit2)), (deep.parent_path() / L"page.min.html").wstring());
  for (int id : {IDC_Edit1, IDC_Edit2}) {
    SCOPED_TRACE(id);
    const HWND edit = Item(window, id);
    const auto length = static_cast<DWORD>(GetWindowTextLengthW(edit));
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, length);
    EXPECT_EQ(end, length);
    // The first character shown is well past the start of the name.
    EXPECT_GT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 60);
    EXPECT_EQ(ToolTip(window, edit), Text(edit));
  }

  // A name relative to the working folder becomes absolute.
  TCompressor other;
  Make(other);
  other.OpenWith(L"README");
  EXPECT_EQ(Text(GetDlgItem(other.Handle(), IDC_Edit1)), fs::absolute(L"README").wstring());
  EXPECT_EQ(Text(GetDlgItem(other.Handle(), IDC_Edit2)),
            fs::absolute(L"README.min.html").wstring());
}

// The program itself, started as a file manager's "Open with" starts it:
// a name beyond ASCII, relative to the folder it starts in, on its command
// line. Closing the window ends the program with status 0.
TEST_F(WindowTest, ProgramStartsWithTheFileItIsOpenedWith) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path program = fs::path(self).parent_path().parent_path() / L"app" / L"win32" /
                           L"velmar-html-compressor.exe";
  ASSERT_TRUE(fs::exists(program)) << Narrow(program.wstring());
  fs::create_directories(folder_ / L"Zo\u00eb");
  const fs::path page = folder_ / L"Zo\u00eb" / L"\u00dcbersicht.html";
  WriteFile(page, "<p>x</p>");

  std::wstring command = L"\"" + program.wstring() + L"\" \"Zo\u00eb\\\u00dcbersicht.html\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             folder_.c_str(), &startup, &process));
  HWND started = nullptr;
  {
    Watchdog watchdog("the started program's window");
    WaitForInputIdle(process.hProcess, INFINITE);
    struct Search {
      DWORD process;
      HWND found;
    } search{process.dwProcessId, nullptr};
    while (search.found == nullptr) {
      EnumWindows(
          [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s.process || !IsWindowVisible(window)) return TRUE;
            if (Text(window) != L"Velmar HTML Compressor") return TRUE;
            s.found = window;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&search));
      if (search.found == nullptr) Sleep(10);
    }
    started = search.found;
  }
  // WM_GETTEXT, which Windows carries across processes.
  const auto text_of = [started](int id) {
    wchar_t text[MAX_PATH * 2] = {};
    SendMessageW(GetDlgItem(started, id), WM_GETTEXT, std::size(text),
                 reinterpret_cast<LPARAM>(text));
    return std::wstring(text);
  };
  EXPECT_EQ(text_of(IDC_Edit1), page.wstring());
  EXPECT_EQ(text_of(IDC_Edit2), (folder_ / L"Zo\u00eb" / L"\u00dcbersicht.min.html").wstring());

  PostMessageW(started, WM_CLOSE, 0, 0);
  DWORD status = 1;
  {
    Watchdog watchdog("the started program");
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  GetExitCodeProcess(process.hProcess, &status);
  EXPECT_EQ(status, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// A name beyond ASCII, chosen in the open dialog and typed into the save
// dialog, compressed with Alt+P.
TEST_F(WindowTest, NamesBeyondAsciiWorkEndToEnd) {
  const fs::path folder = folder_ / L"Zo\u00eb";
  fs::create_directories(folder);
  const fs::path source = folder / L"\u00dcbersicht.html";
  WriteFile(source, "<p>Gr\xc3\xbc\xc3\x9f  Gott</p>\r\n<em>\xe2\x82\xac</em>");
  TCompressor window;
  Make(window);
  ASSERT_TRUE(WithDialog(
      window, [&] { Click(window, IDC_SpeedButton1); },
      [&](HWND dialog) { Confirm(dialog, source.wstring()); }, "the open dialog"));
  ASSERT_TRUE(WithDialog(
      window, [&] { Click(window, IDC_SpeedButton2); },
      [&](HWND dialog) { Confirm(dialog, (folder / L"\u00dcbersicht klein").wstring()); },
      "the save dialog"));
  const fs::path target = folder / L"\u00dcbersicht klein.htm";
  EXPECT_EQ(Text(Item(window, IDC_Edit1)), source.wstring());
  EXPECT_EQ(Text(Item(window, IDC_Edit2)), target.wstring());
  Press({VK_MENU, 'P'});
  Pump(window);
  EXPECT_EQ(Status(window), L"Compressing done...");
  EXPECT_EQ(ReadFile(target), EngineResult(source));
  EXPECT_EQ(ReadFile(target), "<p>Gr\xc3\xbc\xc3\x9f Gott</p><i>\xe2\x82\xac</i>");

  // And "Open with" the same page.
  TCompressor opened;
  Make(opened);
  opened.OpenWith(source);
  EXPECT_EQ(Text(GetDlgItem(opened.Handle(), IDC_Edit2)),
            (folder / L"\u00dcbersicht.min.html").wstring());
  Click(opened, IDC_CompressBtn);
  EXPECT_EQ(ReadFile(folder / L"\u00dcbersicht.min.html"), EngineResult(source));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int k = 1; k < argc; ++k) {
    constexpr std::string_view kDpiFlag = "--expect-dpi=";
    if (std::string_view(argv[k]).substr(0, kDpiFlag.size()) == kDpiFlag) {
      g_expected_dpi = static_cast<UINT>(std::atoi(argv[k] + kDpiFlag.size()));
    }
  }
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  return RUN_ALL_TESTS();
}
