// What a browser takes a page's encoding for, and the pages the engine
// therefore leaves alone: a blank in UTF-16 may be half of a character.

#include <gtest/gtest.h>

#include <string>

#include "HTMLCompressor.h"
#include "PageEncoding.h"

namespace velmar {
namespace {

using namespace std::string_literals;

// "x" as UTF-16LE, with or without the byte-order mark.
std::string Utf16le(const std::string& ascii, bool mark = true) {
  std::string bytes = mark ? "\xFF\xFE"s : ""s;
  for (char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

TEST(PageEncodingTest, SniffedAsABrowserDoes) {
  const std::string padding(1100, ' ');
  const struct {
    const char* name;
    std::string page;
    const char* encoding;  // "" when nothing is found
    bool ascii_compatible;
  } cases[] = {
      {"nothing", "<p>hello</p>", "", true},
      {"UTF-8 mark", "\xEF\xBB\xBF<p>x", "UTF-8", true},
      {"UTF-16LE mark", Utf16le("<p>x"), "UTF-16LE", false},
      {"UTF-16BE mark", "\xFE\xFF\0<\0p"s, "UTF-16BE", false},
      {"UTF-32LE mark", "\xFF\xFE\0\0<\0\0\0"s, "UTF-32", false},
      {"UTF-16 without a mark", Utf16le("<html>", false), "UTF-16LE", false},
      {"meta charset", "<meta charset=utf-16>", "UTF-16LE", false},
      {"meta charset quoted", "<META CHARSET='UTF-16BE'>", "UTF-16BE", false},
      {"meta charset utf-32", "<meta charset=\"utf-32\">", "UTF-32", false},
      {"meta charset iso-2022-jp", "<meta charset=iso-2022-jp>", "ISO-2022-JP", false},
      {"meta charset hz", "<meta charset=hz-gb-2312>", "replacement", false},
      {"meta charset latin1", "<meta charset=latin1>", "windows-1252", true},
      {"meta charset shift_jis", "<meta/charset=sjis>", "Shift_JIS", true},
      {"http-equiv and content",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-16\">", "UTF-16LE",
       false},
      {"content without http-equiv", "<meta content=\"text/html; charset=utf-16\">", "", true},
      {"content first, http-equiv after",
       "<meta content='text/html;charset=\"utf-16\"' http-equiv=content-type>", "UTF-16LE", false},
      {"an unknown label: the prescan goes on", "<meta charset=klingon><meta charset=utf-16>",
       "UTF-16LE", false},
      {"the first attribute of a name counts", "<meta charset=utf-8 charset=utf-16>", "UTF-8",
       true},
      {"in a comment", "<!-- <meta charset=utf-16> --><p>", "", true},
      {"in another tag's value", "<p title='<meta charset=utf-16>'>", "", true},
      {"no blank after meta", "<metacharset=utf-16>", "", true},
      {"past the first 1,024 bytes", padding + "<meta charset=utf-16>", "", true},
      {"a tag cut at the end", "<meta charset=utf-16", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PageEncoding encoding = SniffEncoding(c.page);
    EXPECT_EQ(encoding.name, c.encoding);
    EXPECT_EQ(encoding.ascii_compatible, c.ascii_compatible);
  }
  // A <meta> that says UTF-16 was read as ASCII: a browser decodes UTF-8.
  EXPECT_EQ(SniffEncoding("<meta charset=utf-16>").decoder, "UTF-8");
}

TEST(PageEncodingTest, PagesNotInAnAsciiEncodingAreLeftAlone) {
  // U+2020 (a dagger) is the bytes 20 20 in UTF-16LE: collapsing blanks
  // would shift every character after it.
  const std::string pages[] = {
      Utf16le("<p>note") + "\x20\x20"s + Utf16le("1  x</p>\r\n", false),
      Utf16le("<p>a  b</p>", false),
      "<meta charset=utf-16><p>a  b</p>\r\n",
      "<meta http-equiv=content-type content='text/html; charset=iso-2022-jp'>\x1b$B  \x1b(B",
  };
  for (const std::string& page : pages) {
    THTMLCompressor compressor;
    ASSERT_TRUE(compressor.LoadFromMemory(page));
    compressor.Compress();
    EXPECT_EQ(compressor.Document(), page);
    EXPECT_FALSE(compressor.UnchangedReason().empty());
  }
  THTMLCompressor compressor;
  ASSERT_TRUE(compressor.LoadFromMemory(pages[0]));
  compressor.Compress();
  EXPECT_EQ(compressor.UnchangedReason(), "UTF-16 page");

  // Pages in ASCII-compatible encodings are compressed as before.
  ASSERT_TRUE(compressor.LoadFromMemory(std::string("<meta charset=windows-1252><p>a  \xE9</p>")));
  compressor.Compress();
  EXPECT_EQ(compressor.Document(), "<meta charset=windows-1252><p>a \xE9</p>");
  EXPECT_EQ(compressor.UnchangedReason(), "");
}

// A browser looks for <meta charset> in the first 1,024 bytes: blanks
// collapsed before one that lies past them would bring it in, and the page
// would decode otherwise.
TEST(PageEncodingTest, NoMetaComesIntoTheFirstBytes) {
  const std::string blanks(1100, ' ');
  const struct {
    const char* name;
    std::string page;
    bool unchanged;
  } cases[] = {
      {"meta brought in", "<html>" + blanks + "<meta charset=shift_jis><p>\x82\xA0  x", true},
      {"meta stays past them", "<html>  " + std::string(1100, 'x') + "<meta charset=shift_jis>",
       false},
      {"declared before", "<meta charset=utf-8>" + blanks + "<meta charset=shift_jis>", false},
      {"meta naming no charset", "<html>" + blanks + "<meta name=x>", false},
      // The prescan reads a comment to "-->"; the tokenizer ends this one at
      // "--!>", and the webbot option removes it.
      {"meta behind a comment the prescan reads on",
       "<!--webbot--!><meta http-equiv=Content-Type content=\"\xff charset=utf-8\">\n\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THTMLCompressor compressor;
    ASSERT_TRUE(compressor.LoadFromMemory(c.page));
    compressor.Compress();
    EXPECT_EQ(compressor.Document() == c.page, c.unchanged);
    EXPECT_EQ(compressor.UnchangedReason(),
              c.unchanged ? "a <meta charset> would come into the first 1,024 bytes" : "");
  }
}

}  // namespace
}  // namespace velmar
