// The Comments extra: which comments go, which stay, and that nothing else
// changes.

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace velmar::testing {
namespace {

using namespace std::string_literals;

TEST(RemoveCommentsTest, PlainCommentsGo) {
  const CompressCase cases[] = {
      {"between words", "a<!-- note -->b", kComments, "ab"},
      {"with blanks around", "a <!-- x --> b", kComments, "a  b"},
      {"every end", "<!-->a<!--->b<!---->c<!-- x --!>d", kComments, "abcd"},
      {"in head and before html", "<!-- x --><html><head><!--y--><title>t</title>", kComments,
       "<html><head><title>t</title>"},
      {"in SVG", "<svg><!-- x --><g/></svg>", kComments, "<svg><g/></svg>"},
      {"holding markup", "<!--\n<h2>a</h2>\n-->x", kComments, "x"},
      {"off unless named", "a<!-- x -->b", kAll, "a<!-- x -->b"},
      {"after the seven", "<p>\n  <!-- x -->\n  <strong>a</strong>\n</p>", kMax,
       "<p>  <b>a</b></p>"},
  };
  ExpectCompressCases(cases);
}

TEST(RemoveCommentsTest, CommentsSomethingReadsStay) {
  const CompressCase cases[] = {
      {"conditional", "<!--[if IE]><p>x<![endif]-->", kComments, "<!--[if IE]><p>x<![endif]-->"},
      {"revealed conditional", "<!--[if !IE]><!-->x<!--<![endif]-->", kComments,
       "<!--[if !IE]><!-->x<!--<![endif]-->"},
      {"server-side include", "<!--#include virtual=\"a\" -->", kComments,
       "<!--#include virtual=\"a\" -->"},
      {"bang", "<!--! licence -->", kComments, "<!--! licence -->"},
      {"webbot, the Webbots option's", "<!--webbot bot=x -->", kComments, "<!--webbot bot=x -->"},
      {"knockout", "<!-- ko if: a -->x<!-- /ko -->", kComments, "<!-- ko if: a -->x<!-- /ko -->"},
      {"knockout-like word", "<!-- kodak -->x", kComments, "x"},
      {"unterminated", "a<!-- x", kComments, "a<!-- x"},
      {"bogus comments are no comments", "<?xml x?><!x>", kComments, "<?xml x?><!x>"},
      {"non-ASCII", "a<!-- \xC3\xA9 -->b", kComments, "a<!-- \xC3\xA9 -->b"},
  };
  ExpectCompressCases(cases);
}

// Where text either side would meet as something else, or a browser reads
// the text inside as text.
TEST(RemoveCommentsTest, NothingElseChanges) {
  const CompressCase cases[] = {
      {"a tag would form", "a<<!-- -->b>", kComments, "a<<!-- -->b>"},
      {"a reference would form", "&amp<!-- -->;", kComments, "&amp<!-- -->;"},
      {"a numeric reference would form", "&#<!-- -->65;", kComments, "&#<!-- -->65;"},
      {"the one after a kept one goes", "&amp<!--a--><!--b-->;", kComments, "&amp<!--a-->;"},
      {"two that go count as one", "&amp<!-- -->x<!--a--><!--b-->;", kComments, "&amp<!-- -->x;"},
      {"first line break of pre", "<pre><!-- x -->\nfoo</pre>", kComments,
       "<pre><!-- x -->\nfoo</pre>"},
      {"...after others that go", "<LISTING><!--a--><!--b-->\r\nfoo", kComments,
       "<LISTING><!--b-->\r\nfoo"},
      {"...not after other tags", "<div><!-- x -->\n<pre>\n<!--y-->\n", kComments,
       "<div>\n<pre>\n\n"},
      {"in a table's text", "<table>a<!-- x --> <tr>", kComments, "<table>a<!-- x --> <tr>"},
      {"in script", "<script><!-- x --></script>", kComments, "<script><!-- x --></script>"},
      {"in style", "<style><!-- a{} --></style>", kComments, "<style><!-- a{} --></style>"},
      {"in textarea", "<textarea><!-- x --></textarea>", kComments,
       "<textarea><!-- x --></textarea>"},
      {"in title", "<title>a<!-- x --></title>", kComments, "<title>a<!-- x --></title>"},
      {"in noscript", "<noscript><!-- x --></noscript>", kComments,
       "<noscript><!-- x --></noscript>"},
      {"in a value", "<a title=\"<!-- x -->\">", kComments, "<a title=\"<!-- x -->\">"},
      {"a byte-order mark would lead", "<!-- x -->\xEF\xBB\xBFx", kComments,
       "<!-- x -->\xEF\xBB\xBFx"},
      // Two bytes of one character would meet (UTF-8, Shift_JIS, gb18030).
      {"a byte above 127 before", "caf\xC3<!-- x -->\xA9", kComments, "caf\xC3<!-- x -->\xA9"},
      {"two bytes before", "\x81\x30<!-- x -->\x81\x30", kComments, "\x81\x30<!-- x -->\x81\x30"},
      {"CR and LF would make one line break", "<pre>a\r<!---->\nb</pre>", kComments,
       "<pre>a\r<!---->\nb</pre>"},
      {"first line break of pre as a reference", "<pre><!--x-->&#10;A</pre>", kComments,
       "<pre><!--x-->&#10;A</pre>"},
      {"table text in a template", "<template><tr> <!--c-->a</template>", kComments,
       "<template><tr> <!--c-->a</template>"},
      // A newer browser reads a select's content as a body's: the table in
      // it moves "y" out and leaves the blank.
      {"in a select", "x<select><table> <!--c-->y</table></select>", kComments,
       "x<select><table> <!--c-->y</table></select>"},
      // After <frameset>, a browser that takes it ignores <xmp>: the
      // "<!--" in it begins a comment.
      {"after frameset", "<frameset><frame src=a><xmp><!--</xmp><!-- z --><frame src=b>", kComments,
       "<frameset><frame src=a><xmp><!--</xmp><!-- z --><frame src=b>"},
      // Spelled otherwise than exactly "text/html", the encoding makes no
      // integration point: <title> is MathML, and "<!--</title>A<!-- z -->"
      // one comment, which goes whole.
      {"annotation-xml's encoding exactly",
       "<math><annotation-xml encoding=\" text/html \"><title><!--</title>A<!-- z --></title>"
       "</annotation-xml></math><p>b</p><!-- c -->",
       kComments,
       "<math><annotation-xml encoding=\" text/html \"><title></title></annotation-xml></math>"
       "<p>b</p>"},
  };
  ExpectCompressCases(cases);
}

// Past 256 open elements the block edges stop looking: from the tag where
// that mattered on (the </td>, which closes a cell 257 elements down), the
// page is left whole, and the comment in the row's text stays.
TEST(RemoveCommentsTest, DeepNestingLeavesTheRestWhole) {
  std::string divs;
  for (int k = 0; k < 256; ++k) divs += "<div>";
  const std::string page = "x<table><tr><td>" + divs + "</td> <!--c-->a</table><!-- d -->";
  const CompressCase cases[] = {
      {"comment in a row's text", page, kComments, page},
  };
  ExpectCompressCases(cases);
}

// A browser looks for <meta charset> in the first 1,024 bytes only: a long
// comment before it keeps it out, and stays.
TEST(RemoveCommentsTest, EncodingFoundInTheFirstBytesStays) {
  const std::string comment = "<!-- " + std::string(1100, 'x') + " -->";
  const std::string meta = "<meta charset=shift_jis>";
  const CompressCase cases[] = {
      {"meta brought in", comment + meta + "<!-- y -->a", kComments, comment + meta + "a"},
      {"meta in already", meta + comment + "a", kComments, meta + "a"},
      {"no meta", comment + "a<!-- y -->", kComments, "a"},
      // A browser's own reader of <meta> looks past <title>'s text, where
      // the prescan finds one: a <meta charset> never comes into the first
      // bytes.
      {"meta past a title's",
       "<title><meta charset=iso-8859-5></title><p>A" + comment + "<meta charset=koi8-r>\xE0",
       kComments,
       "<title><meta charset=iso-8859-5></title><p>A" + comment + "<meta charset=koi8-r>\xE0"},
  };
  ExpectCompressCases(cases);
}

}  // namespace
}  // namespace velmar::testing
