// The Tidy extra: what goes inside tags and in text, and what stays
// because a browser would read it otherwise.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ByteScan.h"
#include "TagTidying.h"
#include "TestSupport.h"

namespace velmar::testing {
namespace {

TEST(TidyMarkupTest, WhatGoes) {
  const CompressCase cases[] = {
      {"whitespace between attributes and before >", "<a  href=\"x\"\t\ttitle=y\n>", kTidy,
       "<a href=x\ttitle=y>"},
      {"whitespace around =", "<a href = \"x\" id =y>", kTidy, "<a href=x id=y>"},
      {"an empty value", "<input disabled=\"\" value='' type=text>", kTidy,
       "<input disabled value type=text>"},
      {"an empty value before the end", "<input disabled=\"\" >", kTidy, "<input disabled>"},
      {"the / of an HTML tag", "<br /><img src=\"a.png\"/><div/><hr/ >", kTidy,
       "<br><img src=\"a.png\"><div><hr>"},
      {"an end tag", "</div >", kTidy, "</div>"},
      {"quotes a value does not need", "<a href='x.htm' title=\"y\" class='a b'>", kTidy,
       "<a href=x.htm title=y class='a b'>"},
      {"quotes before a /, which would join the value", "<a x='y'/><svg><a x='y'/></svg>", kTidy,
       "<a x='y'><svg><a x='y'/></svg>"},
      {"quotes and the / in SVG", "<svg><circle r='1' /></svg>", kTidy,
       "<svg><circle r=1 /></svg>"},
      {"runs of whitespace in text", "a \t b\t\tc\r\n\r\nd", kTidy, "a b\tc\rd"},
      {"a blank before SVG's / after an unquoted value", "<svg width=10 //>", kTidy,
       "<svg width=10 />"},
      {"SVG keeps its /", "<svg><circle r=\"1\" /><path d=\"\"  /></svg>", kTidy,
       "<svg><circle r=1 /><path d/></svg>"},
      {"MathML's glyph keeps its /", "<math><mi><mglyph  /></mi></math>", kTidy,
       "<math><mi><mglyph/></mi></math>"},
      {"with every option and extra", "<p class = \"a\" >x\t\ty<br /></p>", kMax,
       "<p class=a>x\ty<br></p>"},
      {"off unless named", "<br />", kAll, "<br />"},
  };
  ExpectCompressCases(cases);
}

TEST(TidyMarkupTest, WhatStays) {
  const auto stays = [](const char* name, const char* page) {
    return Unchanged(name, page, kTidy);
  };
  const CompressCase cases[] = {
      stays("one blank", "<a href=x title=y>a b</a>"),
      stays("quoted values", "<a title=\"a   b\" alt=' '>"),
      stays("an empty value right before a name", "<a x=\"\"y=1>"),
      stays("quotes around what needs them", "<a x='a=b' y='<' z='`'>"),
      stays("the / of an unquoted value", "<a href=x/>"),
      stays("a / that would join an unquoted value in SVG", "<svg><circle r=1 /></svg>"),
      stays("<svg/> itself", "<svg/>"),
      // A name that begins with "=" after a bare name would be its value.
      stays("a / before =", "<input disabled / =x>"),
      stays("an empty value before =", "<a title=\"\" =x>t</a>"),
      stays("a second attribute of a name", "<r i=\"\"i=\"\" g>"),
      stays("pre and listing", "<pre>a   b\n\n</pre><listing>a  b</listing>"),
      stays("text in SVG", "<svg><text>a   b</text></svg>"),
      stays("script, style and textarea", "<script>a   b</script><textarea>a  b</textarea>"),
      stays("comments", "<!-- a   b -->"),
      {"text before a \"</\" that ends the page", "a  b  </", kTidy, "a b  </"},
      // Whether a comment may go is judged by the bytes it meets: a CR
      // before it and an LF after it would make one line break of two.
      {"the last two bytes before a comment and the first after it",
       "a \t\r\n<!---->\n  b<!---->\r  \t\n", kTidy | kComments, "a \r\n\nb\r\t\n"},
      stays("a tag the text ends in, on a \">\"", "<a  b=\"c  >"),
  };
  ExpectCompressCases(cases);
}

// The quick looks of the tokenizer (sixteen bytes at a time where the text
// goes on far enough, byte by byte near its end) against what they stand
// in for: a tag they pass over has nothing for the full reading of its
// attributes to remove, and the first "&" or whitespace pair they find in
// a text is the first there is.
TEST(TidyMarkupTest, QuickLooksMissNothing) {
  std::mt19937 random(20261213);
  const std::string alphabet = "ab= \t\n/\"'>&x";
  const std::string padding(32, 'z');
  for (int round = 0; round < 20000; ++round) {
    std::string body;
    const std::size_t size = random() % 40;
    for (std::size_t k = 0; k < size; ++k) body += alphabet[random() % alphabet.size()];
    // A tag as the tokenizer hands it over: "<" or "</" and a name, to a ">".
    const std::string tag = (round % 3 == 0 ? "</a" : "<a") + body.substr(0, body.find('>')) + ">";
    for (const std::string& text : {tag, tag + padding}) {
      std::vector<std::pair<std::int64_t, std::int64_t>> removed;
      std::vector<bool> with_previous;
      TidyTag(text, 0, tag.size(), true, removed, with_previous);
      TidyTag(text, 0, tag.size(), false, removed, with_previous);
      if (NothingToTidy(text, 0, tag.size())) {
        EXPECT_TRUE(removed.empty()) << "tag: " << tag;
      }
    }
    for (const std::string& text : {body, body + padding, padding + body}) {
      std::size_t first = text.size();
      for (std::size_t k = 0; k < text.size() && first == text.size(); ++k) {
        if (text[k] == '&' ||
            (k + 1 < text.size() && IsHtmlWhitespace(text[k]) && IsHtmlWhitespace(text[k + 1]))) {
          first = k;
        }
      }
      EXPECT_EQ(FindByteOrWhitespacePair(text.data(), 0, text.size(), text.size(), '&'), first)
          << "text: " << text;
      // The bytes after the text may be read, but are not looked at.
      const std::string longer = text + "  &" + padding;
      EXPECT_EQ(FindByteOrWhitespacePair(longer.data(), 0, text.size(), longer.size(), '&'), first)
          << "text: " << text;
    }
  }
}

}  // namespace
}  // namespace velmar::testing
