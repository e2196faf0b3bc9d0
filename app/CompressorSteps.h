// What the two windows (Qt on Linux, Win32 on Windows) share, so that
// neither writes it again: the form's texts, the dialogs' patterns, the
// steps of one compression and the words the status line and its tooltip
// say afterwards. Nothing here knows a window toolkit; texts are UTF-8.

#ifndef VELMAR_APP_COMPRESSORSTEPS_H_
#define VELMAR_APP_COMPRESSORSTEPS_H_

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "HTMLCompressor.h"

namespace velmar::window {

inline constexpr std::string_view kCaption = "Velmar HTML Compressor";
inline constexpr std::string_view kSourceLabel = "Source File:";
inline constexpr std::string_view kTargetLabel = "Target File:";
inline constexpr std::string_view kCompressCaption = "Com&press";  // Alt+P

inline constexpr std::string_view kStatusStart = "Please select input- and output file!";
inline constexpr std::string_view kStatusCompressing = "Compressing...";
inline constexpr std::string_view kStatusDone = "Compressing done...";
inline constexpr std::string_view kStatusReadFailed = "Source file could not be read!";
inline constexpr std::string_view kStatusWriteFailed = "Target file could not be written!";

// The picture buttons' tooltips (and accessible names): what they do, and
// the key that does the same from the box beside them.
inline constexpr std::string_view kChooseSourceTip = "Choose the source file (F4)";
inline constexpr std::string_view kChooseTargetTip = "Choose the target file (F4)";

// The "HTML files" patterns of the two dialogs, in their order: the open
// dialog lists *.html first, the save dialog *.htm.
inline constexpr std::array<std::string_view, 12> kOpenPatterns = {
    "*.html",  "*.htm",  "*.shtml", "*.chtml", "*.asp",    "*.cfm",
    "*.dhtml", "*.dhtm", "*.phtml", "*.phtm",  "*.ephtml", "*.ephtm"};
inline constexpr std::array<std::string_view, 12> kSavePatterns = {
    "*.htm",   "*.html", "*.shtml", "*.chtml", "*.asp",    "*.cfm",
    "*.dhtml", "*.dhtm", "*.phtml", "*.phtm",  "*.ephtml", "*.ephtm"};
inline constexpr std::string_view kHtmlFilesName = "HTML files";
inline constexpr std::string_view kAllFilesName = "All files (*.*)";
inline constexpr std::string_view kDefaultExtension = "htm";

// A dialog's filter as the form writes it: pairs of a name and its
// patterns, all separated by "|", the patterns of a pair by ";":
// "HTML files|*.html;*.htm;...|All files (*.*)|*.*".
std::string DialogFilter(const std::array<std::string_view, 12>& patterns);

// How one press of Compress ended.
struct CompressionResult {
  enum class Step {
    kStopped,      // a box was empty: nothing happened
    kReadFailed,   // the source could not be loaded
    kWriteFailed,  // the target could not be written; it is as it was
    kDone,         // the target holds the result
  };
  Step step = Step::kStopped;
  std::error_code error;    // the system's reason for a failure
  std::int64_t before = 0;  // bytes read
  std::int64_t after = 0;   // bytes written
  std::string left_alone;   // why the page was written unchanged, if it was
};

// The steps of CompressBtnClick: stop when either name is empty; load the
// source; tell `compressing` (the status line says "Compressing..."); run
// Compress; save the result to the target. Throws what Compress throws
// (std::bad_alloc), for the window's error report.
CompressionResult CompressFiles(THTMLCompressor& engine, const std::filesystem::path& source,
                                const std::filesystem::path& target,
                                const std::function<void()>& compressing);

// The status line after a run, or nothing when it stays as it was.
std::optional<std::string_view> StatusText(const CompressionResult& result);

// The status line's tooltip after a run: the saving ("770 -> 663 bytes,
// -13.9%"), why the page was left unchanged, or the system's reason for a
// failure ("No such file or directory"). Empty after a stopped run.
std::string StatusToolTip(const CompressionResult& result);

// "770 -> 663 bytes, -13.9%", digits grouped as in English; "unchanged"
// when nothing was saved.
std::string SavingText(std::int64_t before, std::int64_t after);

// The target that "Open with" proposes beside the source: page.html ->
// page.min.html, my.page.htm -> my.page.min.htm, README -> README.min.html.
std::filesystem::path ProposedTarget(const std::filesystem::path& source);

// What the window does with its command line: show itself (with the file
// a file manager's "Open with" names, if any), or print a text and exit.
struct StartRequest {
  std::optional<std::string> print;           // --help or --version: print, exit 0
  std::optional<std::string> usage;           // a usage error: print, exit 2
  std::optional<std::filesystem::path> file;  // the page to open with
};
// `arguments` are the command line's words after the program's name.
StartRequest ReadStartArguments(const std::vector<std::filesystem::path>& arguments);

}  // namespace velmar::window

#endif  // VELMAR_APP_COMPRESSORSTEPS_H_
