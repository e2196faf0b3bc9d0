// The page verifier: pairs of pages that read the same, and pairs that do
// not, with what the verifier says and where.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "PageVerifier.h"

namespace velmar::verify {
namespace {

struct PagePair {
  const char* name;
  std::string original;
  std::string compressed;
};

TEST(VerifyTest, PagesThatReadTheSame) {
  std::string spans;
  for (int k = 0; k < 100; ++k) spans += "<span>";
  const PagePair cases[] = {
      {"identical", "<p>Hello</p>", "<p>Hello</p>"},
      {"strong em strike", "<strong>a</strong> <em>b</em> <strike>c</strike>",
       "<b>a</b> <i>b</i> <s>c</s>"},
      {"centred paragraph", "<p align=\"CENTER\">x</p>y", "<center>x</center>y"},
      {"quotes dropped", "<a href=\"x.htm\" class=\"n\">x</a>", "<a href=x.htm class=n>x</a>"},
      {"whitespace at block edges", "<div>\n  <p>\n    a\n  </p>\n</div>\n<ul>\n <li>x</li>\n</ul>",
       "<div><p>a</p></div><ul><li>x</li></ul>"},
      {"blank runs collapsed", "<p>a   b\n\n c</p>", "<p>a b c</p>"},
      {"line break kept between words", "See the\n<a href=x>log</a>", "See the\n<a href=x>log</a>"},
      {"br", "a<br>\nb", "a<br>b"},
      {"head", "<html>\n<head>\n  <title>T</title>\n</head>\n<body>\nx\n</body>\n</html>\n",
       "<html><head><title>T</title></head><body>x</body></html>"},
      {"webbot comment removed", "a <!--webbot bot=x --> b", "a b"},
      {"script line breaks collapsed", "<script>a\n\n\nb</script>", "<script>a\nb</script>"},
      {"style whitespace outside strings", "<style>p {\n  color: red;\n}</style>",
       "<style>p { color: red; }</style>"},
      {"value blanks collapsed", "<a title=\"a   b\">x</a>", "<a title=\"a b\">x</a>"},
      {"doctype", "<!DOCTYPE html>\n<html>", "<!DOCTYPE html><html>"},
      {"text on both sides of a webbot comment", "x<!--webbot bot=a -->y", "xy"},
      // The parser opens an unclosed <a> again around the line break
      // between the items; nothing of it is drawn.
      {"formatting element around whitespace alone", "<ul><li><a href=x>a</li>\n</ul>",
       "<ul><li><a href=x>a</li></ul>"},
      // Whitespace reopens a formatting element that a block closed: with
      // it gone, the parser opens the element inside the next block, around
      // the same words.
      {"formatting elements copied around whitespace", "<p><b>x</p>\n<p>y", "<p><b>x</p><p>y"},
      {"the last whitespace inside an object", "x<object>\r", "x<object>"},
      {"an iframe's or a style sheet's whitespace alone", "<iframe>\n</iframe><style> </style>",
       "<iframe></iframe><style></style>"},
      // Gumbo leaves <g> open at "</g >"; a browser does not.
      {"an end tag in SVG with a blank", "<svg><g></g ><rect/></svg>", "<svg><g></g><rect/></svg>"},
      {"the same for a block's name", "<math><html></html\n>t", "<math><html></html>t"},
      // Whitespace at the end of the page, however deep in inline elements.
      {"a line break at the end inside 100 inline elements", spans + "x\r", spans + "x"},
  };
  for (const PagePair& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Difference> difference = Compare(c.original, c.compressed);
    EXPECT_FALSE(difference) << difference->what;
  }
}

struct Failing {
  const char* name;
  std::string original;
  std::string compressed;
  std::string what;
  unsigned line;
  unsigned column;
};

TEST(VerifyTest, PagesThatDoNotReadTheSame) {
  const Failing cases[] = {
      {"words joined across <a>", "<p>See the\n<a href=x>log</a></p>",
       "<p>See the<a href=x>log</a></p>", "words run together", 1, 11},
      {"words joined in text", "<p>one two</p>", "<p>onetwo</p>", "text differs", 1, 4},
      {"attribute value changed", "<a title=\"a b\">x</a>", "<a title=\"ab\">x</a>",
       "attribute 'title' differs", 1, 1},
      {"attribute lost", "<a href=x id=y>x</a>", "<a href=x>x</a>", "attribute 'id' lost", 1, 1},
      {"</p> paired with the wrong paragraph", "<p align=center>A<p>B</p>C</p>",
       "<center>A<p>B</center>C</p>", "elements nest differently", 1, 18},
      {"text changed in pre", "<p>x</p>\n<pre>a  b</pre>", "<p>x</p><pre>a b</pre>",
       "text in <pre> differs", 2, 6},
      {"text changed in listing", "<listing>a  b</listing>", "<listing>a b</listing>",
       "text in <listing> differs", 1, 10},
      {"string changed in style", "<style>p{content:\"a  b\"}</style>",
       "<style>p{content:\"a b\"}</style>", "text in <style> differs", 1, 8},
      {"renamed to something else", "<em>x</em>", "<b>x</b>", "<i> became <b>", 1, 1},
      {"quirks mode", "<!DOCTYPE html><p>x", "<p>x", "doctype or quirks mode differs", 1, 1},
      {"comment changed", "<!-- a -->", "<!-- b -->", "comment differs", 1, 1},
      {"comment whitespace", "<!--  a\n\n b -->x", "<!-- a b -->x", "comment differs", 1, 1},
      {"element lost", "<p>a</p><p>b</p>", "<p>a</p>", "element <p> lost or moved", 1, 9},
  };
  for (const Failing& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Difference> difference = Compare(c.original, c.compressed);
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->what, c.what);
    EXPECT_EQ(difference->line, c.line);
    EXPECT_EQ(difference->column, c.column);
  }
}

// A pair of pages that read the same only with an extra's allowance, or
// not even with it.
struct AllowedCase {
  const char* name;
  std::string original;
  std::string compressed;
  bool same;  // with the allowance
};

void ExpectAllowed(std::span<const AllowedCase> cases, const Allowances& allowances) {
  for (const AllowedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!Compare(c.original, c.compressed, allowances), c.same);
    EXPECT_TRUE(Compare(c.original, c.compressed));  // never without it
  }
}

// With the Comments extra, exactly the comments it removes may go.
TEST(VerifyTest, PlainCommentsMayGoWhenAllowed) {
  const AllowedCase cases[] = {
      {"between words", "a<!-- x -->b", "ab", true},
      {"in pre", "<pre>a<!-- x -->\nb</pre>", "<pre>a\nb</pre>", true},
      {"in pre, text changed", "<pre>a<!-- x -->b</pre>", "<pre>a b</pre>", false},
      {"conditional", "a<!--[if IE]>x<![endif]-->b", "ab", false},
      {"server-side include", "<!--#include file=x -->", "", false},
  };
  ExpectAllowed(cases, Allowances{.plain_comments_go = true});
}

// With Defaults and MetaCharset, exactly what they change may differ.
TEST(VerifyTest, ExtrasChangeOnlyWhatTheyMayWhenAllowed) {
  const AllowedCase cases[] = {
      {"script type", "<script type=text/javascript>a()</script>", "<script>a()</script>", true},
      {"style and link type", "<style type=text/css></style><link type=text/css href=a>",
       "<style></style><link href=a>", true},
      {"form method", "<form method=GET action=x></form>", "<form action=x></form>", true},
      {"module", "<script type=module></script>", "<script></script>", false},
      {"script with language", "<script type=text/javascript language=vbscript></script>",
       "<script language=vbscript></script>", false},
      {"input type", "<input type=text>", "<input>", false},
      {"SVG script", "<svg><script type=text/javascript></script></svg>",
       "<svg><script></script></svg>", false},
      {"meta charset", "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">",
       "<meta charset=utf-8>", true},
      {"meta, another label", "<meta http-equiv=Content-Type content=\"charset=utf-8\">",
       "<meta charset=latin1>", false},
      {"meta, a third attribute", "<meta id=m http-equiv=Content-Type content=\"charset=utf-8\">",
       "<meta charset=utf-8>", false},
      // A second attribute of a name is dropped by the tokenizer, whether
      // it has a value or not: the attribute after it keeps its own name.
      {"a default after a second attribute of a name", "<link x=) x type=\"text/css\">",
       "<link x=) x>", true},
  };
  ExpectAllowed(cases, Allowances{.defaults_go = true, .meta_charset_short = true});
}

// Whether a <table> closes a p depends on the document's mode: the
// verifier does not take the parser's word for it where the doctype does
// not rule quirks mode out (the parser reads HTML 4.0 Transitional without
// a system identifier as no-quirks; browsers read it as quirks).
TEST(VerifyTest, BothModesWhereTheDoctypeLeavesThemOpen) {
  const std::string html4 = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
  const std::string ended = "<p>a</p><table><tr><td>b</table>";
  const std::string open = "<p>a<table><tr><td>b</table>";
  const std::optional<Difference> difference = Compare(html4 + ended, html4 + open);
  ASSERT_TRUE(difference);
  EXPECT_NE(difference->what.find("in quirks mode"), std::string::npos) << difference->what;
  EXPECT_FALSE(Compare("<!DOCTYPE html>" + ended, "<!DOCTYPE html>" + open));
  EXPECT_TRUE(Compare(ended, open));  // no doctype: quirks mode
  EXPECT_FALSE(Compare(html4 + ended, html4 + ended));
}

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t k = 0; k < times; ++k) text += piece;
  return text;
}

// "x" in UTF-16LE after its byte-order mark.
std::string Utf16le(const std::string& ascii) {
  std::string bytes("\xFF\xFE");
  for (char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

// Pages are decoded as a browser decodes them before they are compared.
TEST(VerifyTest, PagesAreDecodedFirst) {
  // "note\u2020 1": the dagger is the bytes 20 20; dropping one shifts
  // every character after it, which a parser reading UTF-8 would not see.
  const std::string page =
      Utf16le("<p>note") + std::string("\x20\x20", 2) + Utf16le(" 1</p>").substr(2);
  std::string shifted = page;
  shifted.erase(16, 1);
  std::optional<Difference> difference = Compare(page, shifted);
  ASSERT_TRUE(difference);
  EXPECT_EQ(difference->what, "text differs");
  EXPECT_FALSE(Compare(page, page));

  // A windows-1252 page: its bytes above 7F are characters, not errors.
  EXPECT_FALSE(Compare("<p>caf\xE9  au lait</p>", "<p>caf\xE9 au lait</p>"));
  difference = Compare("<p>caf\xE9 au</p>", "<p>caf\xE8 au</p>");
  ASSERT_TRUE(difference);
  EXPECT_EQ(difference->what, "text differs");

  // A change of encoding is a difference of its own.
  difference = Compare("<meta charset=utf-8><p>x", "<meta charset=latin1><p>x");
  ASSERT_TRUE(difference);
  EXPECT_EQ(difference->what, "read as windows-1252 instead of UTF-8");
  // Also where both are read byte by byte: a <meta> that comes into the
  // first 1,024 bytes decides what was guessed before.
  const std::string late = "<meta charset=shift_jis><p>\x82\xA0";
  difference = Compare("<html>" + std::string(1100, ' ') + late, "<html> " + late);
  ASSERT_TRUE(difference);
  EXPECT_EQ(difference->what, "read as Shift_JIS instead of windows-1252");
}

// Pages that would make the parser slow, deep or large are not compared,
// and nothing crashes: each is a difference, so the page is kept.
TEST(VerifyTest, HostilePagesAreKeptNotParsedForever) {
  const struct {
    const char* name;
    std::string page;
    const char* what;  // the start of the reason
  } cases[] = {
      {"300,000 nested spans", Repeated("<span>", 300000), "nesting deeper than 1000"},
      {"100,000 nested divs", Repeated("<div>", 100000) + Repeated("</div>", 100000),
       "nesting deeper than 1000"},
      {"1,000,000 unclosed b", Repeated("<b>", 1000000), "nesting deeper than 1000"},
      {"one tag with 100,000 attributes", "<p " + Repeated("a=1 ", 100000) + ">",
       "more than 1000 attributes in one tag"},
      // Each paragraph reopens every formatting element still active, which
      // would make the tree grow with the square of the page.
      {"formatting elements reopened",
       [] {
         std::string page;
         for (int k = 0; k < 20000; ++k) page += "<p><b id=" + std::to_string(k) + ">x</p>";
         return page;
       }(),
       "nesting deeper than 1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Difference> difference = Compare(c.page, c.page);
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->what.rfind(c.what, 0), 0u) << difference->what;
  }
  // Past its memory or its time, a parse is abandoned from inside the parser.
  const std::string page = Repeated("<div><p>Words and <a href=x>links</a>.</div>\n", 20000);
  Budget small;
  small.memory_base = 1 << 20;
  small.memory_per_byte = 1;
  std::optional<Difference> difference = Compare(page, page, small);
  ASSERT_TRUE(difference);
  EXPECT_EQ(difference->what, "out of memory");
  EXPECT_FALSE(difference->has_position);
  Budget short_time;
  short_time.time_base = std::chrono::steady_clock::duration::zero();
  short_time.time_per_megabyte = std::chrono::steady_clock::duration::zero();
  difference = Compare(page, page, short_time);
  ASSERT_TRUE(difference);
  EXPECT_EQ(difference->what, "too slow to parse");
  EXPECT_FALSE(Compare(page, page));
  // Pages just within the limits are read.
  EXPECT_FALSE(Compare(Repeated("<div>", 900), Repeated("<div>", 900)));
  EXPECT_FALSE(Compare(Repeated("<p><li>", 50000), Repeated("<p><li>", 50000)));
}

}  // namespace
}  // namespace velmar::verify
