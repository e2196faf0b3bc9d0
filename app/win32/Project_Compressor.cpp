// The application start on Windows: the command line, the main window, the
// message loop.

// <windows.h> first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
// clang-format on
#include <commctrl.h>
#include <shellapi.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "CompressorSteps.h"
#include "Unit_Compressor.h"

namespace {

std::wstring Wide(std::string_view utf8) {
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(
                        CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                      static_cast<int>(wide.size()));
  return wide;
}

bool WriteTo(HANDLE stream, std::string_view text) {
  DWORD mode = 0;
  if (GetConsoleMode(stream, &mode)) {
    const std::wstring wide = Wide(text);
    DWORD written = 0;
    return WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
           written == wide.size();
  }
  DWORD written = 0;
  return WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// The answer to --help, --version or a usage error. A window program has
// no console of its own: the text goes to the standard output (or error)
// it was given, as when a script redirects it; else to the console it was
// started from; else, from a desktop icon, into a message box.
bool Print(std::string_view text, bool error) {
  const HANDLE given = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (given != nullptr && given != INVALID_HANDLE_VALUE &&
      GetFileType(given) != FILE_TYPE_UNKNOWN) {
    return WriteTo(given, text);
  }
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      const bool written = WriteTo(console, text);
      CloseHandle(console);
      return written;
    }
  }
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(velmar::window::kCaption).c_str(),
              MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
  return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  // The words of the command line as Windows holds them, in UTF-16, so that
  // any file name comes through.
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::filesystem::path> arguments;
  for (int k = 1; words != nullptr && k < count; ++k)
    arguments.emplace_back(std::wstring(words[k]));
  LocalFree(words);
  const velmar::window::StartRequest request = velmar::window::ReadStartArguments(arguments);
  if (request.print) return Print(*request.print, false) ? 0 : 1;
  if (request.usage) {
    Print(*request.usage, true);
    return 2;
  }

  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  // The window's caption is the application's title: the text on the task
  // bar.
  TCompressor Compressor;
  if (!Compressor.Create(instance)) return 1;
  Compressor.Show(show_command);
  // A file manager's "Open with" names the page to compress.
  if (request.file) Compressor.OpenWith(*request.file);

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (Compressor.PreTranslateMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
