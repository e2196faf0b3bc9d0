// The steps and words both windows share; see CompressorSteps.h.

#include "CompressorSteps.h"

#include <cstdio>

#include "Version.h"

namespace velmar::window {
namespace {

// 1234567 -> "1,234,567".
std::string Grouped(std::int64_t count) {
  // The digits of the magnitude only; the sign is put in front separately.
  const std::string digits = std::to_string(count < 0 ? -count : count);
  std::string grouped = count < 0 ? "-" : "";
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // A comma goes before digit k when the digits from k to the end number a multiple of three.
    // For "1234567" (seven digits), k=1 leaves 6 and k=4 leaves 3, which gives "1,234,567".
    if (k > 0 && (digits.size() - k) % 3 == 0) grouped += ',';
    grouped += digits[k];
  }
  return grouped;
}

// Printed word for word by ReadStartArguments for -h or --help.
constexpr std::string_view kHelp =
    "Usage: velmar-html-compressor [FILE]\n"
    "\n"
    "Opens the Velmar HTML Compressor window. With FILE (as a file manager's\n"
    "\"Open with\" passes it), Source File holds FILE and Target File the name\n"
    "beside it with \".min\" before the extension (page.html -> page.min.html).\n"
    "\n"
    "  -h, --help     Print this help and exit\n"
    "  --version      Print the version and exit\n"
    "\n"
    "The window uses all seven options of htmlcompress; htmlcompress --help\n"
    "tells what they do.\n";

}  // namespace

std::string DialogFilter(const std::array<std::string_view, 12>& patterns) {
  std::string filter(kHtmlFilesName);
  // The first separator joins the name to its first pattern, and every later one joins patterns,
  // which gives "HTML files|*.html;*.htm;...".
  char separator = '|';
  for (std::string_view pattern : patterns) {
    filter += separator;
    filter += pattern;
    separator = ';';
  }
  return filter + '|' + std::string(kAllFilesName) + "|*.*";
}

CompressionResult CompressFiles(THTMLCompressor& engine, const std::filesystem::path& source,
                                const std::filesystem::path& target,
                                const std::function<void()>& compressing) {
  CompressionResult result;
  // An empty box leaves the result at kStopped, with zero sizes and no error code, so StatusText
  // keeps the status line as it was.
  if (source.empty() || target.empty()) return result;
  if (!engine.LoadFromFile(source, result.error)) {
    result.step = CompressionResult::Step::kReadFailed;
    return result;
  }
  // Called only after a successful load, so "Compressing..." never shows for a source that could
  // not be read.
  if (compressing) compressing();
  engine.Compress();
  // The sizes are taken after Compress and before the save. After a failed write they are filled
  // in, but the tooltip shows only the error.
  result.left_alone = std::string(engine.UnchangedReason());
  result.before = engine.Size();
  result.after = static_cast<std::int64_t>(engine.Document().size());
  if (!engine.SaveToFile(target, result.error)) {
    result.step = CompressionResult::Step::kWriteFailed;
    return result;
  }
  result.step = CompressionResult::Step::kDone;
  return result;
}

std::optional<std::string_view> StatusText(const CompressionResult& result) {
  switch (result.step) {
    case CompressionResult::Step::kStopped:
      return std::nullopt;
    case CompressionResult::Step::kReadFailed:
      return kStatusReadFailed;
    case CompressionResult::Step::kWriteFailed:
      return kStatusWriteFailed;
    case CompressionResult::Step::kDone:
      return kStatusDone;
  }
  // Reached only for a value outside the four enumerators.
  return std::nullopt;
}

std::string StatusToolTip(const CompressionResult& result) {
  switch (result.step) {
    case CompressionResult::Step::kStopped:
      return {};
    case CompressionResult::Step::kReadFailed:
    case CompressionResult::Step::kWriteFailed:
      return result.error.message();
    case CompressionResult::Step::kDone:
      // A page left unchanged is reported with its reason rather than with a byte count.
      if (!result.left_alone.empty()) return "Left unchanged, a " + result.left_alone;
      return SavingText(result.before, result.after);
  }
  return {};
}

std::string SavingText(std::int64_t before, std::int64_t after) {
  std::string text = Grouped(before) + " -> " + Grouped(after) + " bytes, ";
  // Equal sizes stop here, which also keeps 0 -> 0 from dividing by zero. For 770 -> 663 the
  // saving is 107/770, about 13.9, so the text reads "-13.9%".
  if (before == after) return text + "unchanged";
  char saving[32];
  std::snprintf(saving, sizeof saving, "-%.1f%%",
                100.0 * static_cast<double>(before - after) / static_cast<double>(before));
  return text + saving;
}

std::filesystem::path ProposedTarget(const std::filesystem::path& source) {
  // The extension keeps its dot: "page.html" gives stem "page" and extension ".html", so the
  // result is "page.min.html".
  const std::filesystem::path extension = source.extension();
  std::filesystem::path name = source.stem();
  name += extension.empty() ? std::filesystem::path(".min.html")
                            : std::filesystem::path(".min") += extension;
  return source.parent_path() / name;
}

StartRequest ReadStartArguments(const std::vector<std::filesystem::path>& arguments) {
  StartRequest request;
  bool options_end = false;
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& argument : arguments) {
    // Compared as UTF-8 bytes, so the option words match whether the path holds wide or narrow
    // text.
    const std::u8string utf8 = argument.u8string();
    const std::string word(utf8.begin(), utf8.end());
    // After "--", every word is a file, even one that starts with '-'.
    if (!options_end && word == "--") {
      options_end = true;
    } else if (!options_end && (word == "-h" || word == "--help")) {
      // The first --help or --version ends the scan, so later bad words are not reported.
      request.print = std::string(kHelp);
      return request;
    } else if (!options_end && word == "--version") {
      request.print = "velmar-html-compressor " + std::string(kVersion) + "\n";
      return request;
    } else if (!options_end && word.size() > 1 && word[0] == '-') {
      request.usage = "velmar-html-compressor: unknown option '" + word +
                      "' (see velmar-html-compressor --help)\n";
      return request;
    } else {
      files.push_back(argument);
    }
  }
  // Checked only after the scan, so --help or --version anywhere still wins over too many files.
  if (files.size() > 1) {
    request.usage =
        "velmar-html-compressor: one FILE at most (see velmar-html-compressor --help)\n";
    return request;
  }
  if (!files.empty()) request.file = files.front();
  return request;
}

}  // namespace velmar::window
