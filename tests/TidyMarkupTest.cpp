// The Tidy extra: what goes inside tags and in text, and what stays
// because a browser would read it otherwise.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace velmar::testing
