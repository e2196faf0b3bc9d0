// The steps and words both windows share, without a window: what Open
// with proposes, what the command line asks for, what the status line and
// its tooltip say after each way a run can end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CompressorSteps.h"

namespace velmar::window {
namespace {

namespace fs = std::filesystem;

// Each row pairs a source with the target ProposedTarget must return: ".min" goes in before the
// last extension, so "my.page.htm" gives "my.page.min.htm". A name with no extension gets
// ".min.html", and the folder and the extension's letter case are kept.
TEST(CompressorStepsTest, OpenWithProposesTheMinNameBeside) {
  const struct {
    const char* source;
    const char* target;
  } cases[] = {
      {"page.html", "page.min.html"},
      {"my.page.htm", "my.page.min.htm"},
      {"README", "README.min.html"},
      {"site/Index.SHTML", "site/Index.min.SHTML"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(ProposedTarget(fs::path(c.source)), fs::path(c.target));
  }
  // Names beyond ASCII stay whole.
  EXPECT_EQ(ProposedTarget(fs::path(u8"Z\u00f6e/\u00dcbersicht.html")),
            fs::path(u8"Z\u00f6e/\u00dcbersicht.min.html"));
}

// A null column means that field of the StartRequest must be empty. Help wins over a file that
// follows it. "--" makes the next argument a file even when it looks like an option. An unknown
// option or a second file gives a usage message instead.
TEST(CompressorStepsTest, CommandLine) {
  const struct {
    std::vector<fs::path> arguments;
    const char* print;  // the start of the text printed, if any
    const char* usage;  // the start of the usage error, if any
    const char* file;   // the page opened with, if any
  } cases[] = {
      {{}, nullptr, nullptr, nullptr},
      {{"page.html"}, nullptr, nullptr, "page.html"},
      {{"--help"}, "Usage: velmar-html-compressor [FILE]", nullptr, nullptr},
      {{"-h", "page.html"}, "Usage:", nullptr, nullptr},
      {{"--version"}, "velmar-html-compressor 1.", nullptr, nullptr},
      {{"--", "--help"}, nullptr, nullptr, "--help"},
      {{"--bogus"}, nullptr, "velmar-html-compressor: unknown option '--bogus'", nullptr},
      {{"a.html", "b.html"}, nullptr, "velmar-html-compressor: one FILE at most", nullptr},
  };
  for (const auto& c : cases) {
    // front() on an empty vector is undefined, so the row with no arguments is labelled "(none)".
    SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.front().string());
    const StartRequest request = ReadStartArguments(c.arguments);
    EXPECT_EQ(request.print.has_value(), c.print != nullptr);
    if (c.print) {
      // rfind with a start of 0 can only match at offset 0, so this checks that the text begins
      // with the prefix and leaves the rest, such as the digits after "1.", free.
      EXPECT_EQ(request.print->rfind(c.print, 0), 0u) << *request.print;
    }
    EXPECT_EQ(request.usage.has_value(), c.usage != nullptr);
    if (c.usage) {
      EXPECT_EQ(request.usage->rfind(c.usage, 0), 0u) << *request.usage;
    }
    EXPECT_EQ(request.file.has_value(), c.file != nullptr);
    if (c.file) {
      EXPECT_EQ(*request.file, fs::path(c.file));
    }
  }
}

// Each test gets its own folder named from the gtest random seed and the test's name. SetUp
// removes any leftover of that name before creating it, and TearDown removes it again.
class CompressFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("velmar-steps-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Binary mode keeps "\r\n" as two bytes on every platform, so the page is exactly the 13 bytes
    // the tooltip check below expects.
    std::ofstream(folder_ / "page.html", std::ios::binary) << "<p>a  b</p>\r\n";
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(CompressFilesTest, EachEndHasItsStatusAndToolTip) {
  THTMLCompressor engine;
  int compressing = 0;
  const auto count = [&] { ++compressing; };

  // An empty source or an empty target ends the run with no status text, and the count stays 0, so
  // neither case reaches compression.
  CompressionResult result = CompressFiles(engine, "", folder_ / "out.html", count);
  EXPECT_EQ(result.step, CompressionResult::Step::kStopped);
  EXPECT_FALSE(StatusText(result).has_value());
  result = CompressFiles(engine, folder_ / "page.html", "", count);
  EXPECT_FALSE(StatusText(result).has_value());
  EXPECT_EQ(compressing, 0);

  result = CompressFiles(engine, folder_ / "missing.html", folder_ / "out.html", count);
  EXPECT_EQ(StatusText(result), kStatusReadFailed);
  EXPECT_EQ(StatusToolTip(result),
            std::make_error_code(std::errc::no_such_file_or_directory).message());
  EXPECT_EQ(compressing, 0);

  // The count rising to 1 shows compression ran before the write failed, and the missing folder is
  // not created for the target.
  result = CompressFiles(engine, folder_ / "page.html", folder_ / "no" / "out.html", count);
  EXPECT_EQ(StatusText(result), kStatusWriteFailed);
  EXPECT_EQ(compressing, 1);
  EXPECT_FALSE(fs::exists(folder_ / "no"));

  // 13 -> 10 bytes is (10 - 13) / 13 = -23.08%, shown with one decimal as -23.1%.
  result = CompressFiles(engine, folder_ / "page.html", folder_ / "out.html", count);
  EXPECT_EQ(StatusText(result), kStatusDone);
  EXPECT_EQ(StatusToolTip(result), "13 -> 10 bytes, -23.1%");
  EXPECT_EQ(fs::file_size(folder_ / "out.html"), 10u);

  // A page the engine leaves alone is written unchanged; the tooltip says why.
  std::ofstream(folder_ / "utf16.html", std::ios::binary) << std::string("\xFF\xFE<\0 \0 \0", 8);
  // The 8 bytes start with the little-endian UTF-16 byte order mark. The file is copied byte for
  // byte and the run still counts as done.
  result = CompressFiles(engine, folder_ / "utf16.html", folder_ / "out16.html", count);
  EXPECT_EQ(StatusText(result), kStatusDone);
  EXPECT_EQ(StatusToolTip(result), "Left unchanged, a UTF-16 page");
  EXPECT_EQ(fs::file_size(folder_ / "out16.html"), 8u);
}

// Each list becomes "HTML files|", its patterns joined by ";", then the all-files pair. The open
// list starts with *.html and the save list with *.htm, and each order is pinned.
TEST(CompressorStepsTest, DialogFiltersAsTheFormWritesThem) {
  EXPECT_EQ(DialogFilter(kOpenPatterns),
            "HTML files|*.html;*.htm;*.shtml;*.chtml;*.asp;*.cfm;*.dhtml;*.dhtm;*.phtml;*.phtm;"
            "*.ephtml;*.ephtm|All files (*.*)|*.*");
  EXPECT_EQ(DialogFilter(kSavePatterns),
            "HTML files|*.htm;*.html;*.shtml;*.chtml;*.asp;*.cfm;*.dhtml;*.dhtm;*.phtml;*.phtm;"
            "*.ephtml;*.ephtm|All files (*.*)|*.*");
}

#ifndef _WIN32
// The window writes a new target as the command does: with the source's
// permission bits (the umask of the test process allows them all here).
TEST_F(CompressFilesTest, NewTargetIsNoMoreReadableThanTheSource) {
  using fs::perms;
  // Only owner read and write are left on the source, so the check below shows the new target
  // takes the source's bits rather than a wider default.
  fs::permissions(folder_ / "page.html", perms::owner_read | perms::owner_write);
  THTMLCompressor engine;
  const CompressionResult result =
      CompressFiles(engine, folder_ / "page.html", folder_ / "private.min.html", nullptr);
  EXPECT_EQ(result.step, CompressionResult::Step::kDone);
  EXPECT_EQ(fs::status(folder_ / "private.min.html").permissions(),
            perms::owner_read | perms::owner_write);
}
#endif

TEST(CompressorStepsTest, SavingText) {
  // (663 - 770) / 770 = -13.9%. Large counts get comma thousands separators, and 0 -> 0 shows
  // "unchanged" with no percentage.
  EXPECT_EQ(SavingText(770, 663), "770 -> 663 bytes, -13.9%");
  EXPECT_EQ(SavingText(1234567, 1000000), "1,234,567 -> 1,000,000 bytes, -19.0%");
  EXPECT_EQ(SavingText(0, 0), "0 -> 0 bytes, unchanged");
}

}  // namespace
}  // namespace velmar::window
