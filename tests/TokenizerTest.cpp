// The outline the tokenizer gives a page: where markup, text content and
// the elements the passes leave whole lie, as a browser's tokenizer reads
// them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Outline.h"
#include "TagNames.h"
#include "TestSupport.h"

namespace velmar {
namespace {

// The outline as "kind:text" items: "markup:<!-- x -->", "text:a  b",
// "element(pre):<pre>...</pre>", "false:<", with flags for elements: ws
// (whitespace shows), script, text (text content), and "+js" for a script
// whose line breaks may collapse.
std::string Sides(unsigned char sides) {
  // Each side flag that is set gives its name, in a fixed order and joined by commas. A tag with
  // none gives "", which shows as "tag():".
  std::string named;
  for (const auto& [flag, name] :
       {std::pair{Span::kJoinsBefore, "joins<"}, std::pair{Span::kJoinsAfter, "joins>"},
        std::pair{Span::kTableTextBefore, "table<"}, std::pair{Span::kTableTextAfter, "table>"}}) {
    // A comma goes only between names, never first.
    if (sides & flag) named += std::string(named.empty() ? "" : ",") + name;
  }
  return named;
}

// Lists the outline's spans in order, each with the bytes from begin to end. A page with no spans
// gives "", as with plain tags and text.
std::string Describe(const std::string& page) {
  std::string described;
  // Uses the one-argument reading of BuildOutline.
  for (const Span& span : BuildOutline(page).spans) {
    const std::string bytes = page.substr(static_cast<std::size_t>(span.begin),
                                          static_cast<std::size_t>(span.end - span.begin));
    // The spans are separated by one blank.
    if (!described.empty()) described += " ";
    switch (span.kind) {
      case Span::kMarkup:
        // A webbot comment is still markup, but it is labeled apart from other markup.
        described += (span.webbot ? "webbot:" : "markup:") + bytes;
        break;
      case Span::kText:
        described += "text:" + bytes;
        break;
      case Span::kElement: {
        // The flags build up with a trailing comma each.
        std::string flags;
        if (span.element & Span::kWhitespaceShows) flags += "ws,";
        if (span.element & Span::kScript) flags += "script,";
        if (span.element & Span::kTextContent) flags += "text,";
        // Drops the last comma, so at least one flag must be set on each element span.
        flags.pop_back();
        described += "element(" + flags + (span.collapsible ? "+js" : "") + "):" + bytes;
        break;
      }
      case Span::kFalseTagStart:
        // Shows where a "<" that opens no tag lies, by offset. In "<div c=d<strong>>x" the second
        // "<" is at byte 8, which gives "false:8".
        described += "false:" + std::to_string(span.begin);
        break;
      case Span::kTag:
        // A tag is listed only when the tokenizer gives it sides or a reason of its own, as the
        // doctype rows show.
        described += "tag(" + Sides(span.sides) + "):" + bytes;
        break;
      case Span::kValue:
        described += "value:" + bytes;
        break;
    }
  }
  return described;
}

// Each row's outline must match exactly, so it names every span the tokenizer gives and no more.
// The doctype row shows that one doctype gives both a markup span and a tag span. A noscript gives
// its text and also the markup inside that text.
TEST(TokenizerTest, Outline) {
  const struct {
    const char* name;
    std::string page;
    std::string outline;
  } cases[] = {
      {"tags and text", "<p class=x>a  b</p>", ""},
      {"comment", "a<!-- b -->c", "markup:<!-- b -->"},
      {"comment ends at --!>", "<!-- a --!>b", "markup:<!-- a --!>"},
      {"<!--> and <!--->", "<!--><!--->", "markup:<!--> markup:<!--->"},
      {"--> after more dashes", "<!-- a ---->b", "markup:<!-- a ---->"},
      {"unterminated comment", "<!-- a", "markup:<!-- a"},
      {"webbot comment", "<!--webbot bot=x -->", "webbot:<!--webbot bot=x -->"},
      {"doctype to its first >", "<!DOCTYPE a 'b>c'>",
       "markup:<!DOCTYPE a 'b> tag():<!DOCTYPE a 'b>"},
      {"bogus comments", "<?x y?></ a><!x>", "markup:<?x y?> markup:</ a> markup:<!x>"},
      {"</> is dropped", "a</>b", "markup:</>"},
      {"CDATA in HTML: to the first >", "<![CDATA[a>b]]>", "markup:<![CDATA[a>"},
      {"CDATA in SVG: to ]]>", "<svg><![CDATA[a>b]]></svg>", "markup:<![CDATA[a>b]]>"},
      {"CDATA where either could end it", "<svg><desc><![CDATA[a>b]]>", "markup:<![CDATA[a>b]]>"},
      {"CDATA where markup may begin between", "<svg><desc><![CDATA[a><b>]]>x",
       "markup:<![CDATA[a><b>]]>x"},
      {"title", "<title>a<b></title>", "element(text):<title>a<b></title> text:a<b>"},
      {"textarea", "<TEXTAREA>a</TEXTAREA >", "element(ws,text):<TEXTAREA>a</TEXTAREA > text:a"},
      {"style to its appropriate end tag", "<style></styles></style>",
       "element(text):<style></styles></style> text:</styles>"},
      {"noscript", "<noscript><b></noscript>",
       "element(text):<noscript><b></noscript> text:<b> markup:<b>"},
      {"plaintext to the end", "<plaintext></plaintext>x",
       "element(ws,text):<plaintext></plaintext>x text:</plaintext>x"},
      {"script", "<script>a</script>", "element(script,text+js):<script>a</script> text:a"},
      {"script escaped", "<script><!--<script></script>--></script>x",
       "element(script,text+js):<script><!--<script></script>--></script> "
       "text:<!--<script></script>-->"},
      {"script with a backquote", "<script>`</script>",
       "element(script,text):<script>`</script> text:`"},
      {"data block", "<script type=text/plain>a</script>",
       "element(script,text):<script type=text/plain>a</script> text:a"},
      {"pre", "<pre>a</pre>b", "element(ws):<pre>a</pre>"},
      {"nested pre", "<pre><pre></pre>a</pre>b", "element(ws):<pre><pre></pre>a</pre>"},
      {"pre never closed", "<pre>a", "element(ws):<pre>a"},
      {"a name that begins pre", "<prefix>a</pre>",
       "element(ws):<prefix>a</pre> tag(joins<,joins>):</pre>"},
      {"listing", "<listing>a</listing>", "element(ws):<listing>a</listing>"},
      {"in SVG a style holds markup", "<svg><style><b>x</b></style></svg>", ""},
      {"in SVG a script too, left whole", "<svg><script>a</script></svg>",
       "element(script+js):<script>a</script>"},
      {"SVG ends", "<svg></svg><style>x</style>", "element(text):<style>x</style> text:x"},
      {"<svg/> opens nothing", "<svg/><style>x</style>", "element(text):<style>x</style> text:x"},
      {"a breaking tag leaves SVG", "<svg><b><style>x</style>",
       "element(text):<style>x</style> text:x"},
      {"font with color leaves SVG", "<svg><font color=red><style>x</style>",
       "element(text):<style>x</style> text:x"},
      {"font without does not", "<svg><font><style>x</style>", ""},
      {"</p> leaves SVG", "<svg></p><style>x</style>", "element(text):<style>x</style> text:x"},
      {"foreignObject reads HTML", "<svg><foreignObject><style>x</style>",
       "element(text):<style>x</style> text:x"},
      {"and ends", "<svg><foreignObject></foreignObject><style>x</style>", ""},
      {"MathML mtext", "<math><mtext><style>x</style>", "element(text):<style>x</style> text:x"},
      {"annotation-xml for HTML", "<math><annotation-xml encoding=text/html><style>x</style>",
       "element(text):<style>x</style> text:x"},
      {"< in an unquoted value", "<div c=d<strong>>x", "tag(joins>):<div c=d<strong> false:8"},
      {"< in a tag name", "<col<strike>", "tag(joins>):<col<strike> false:4"},
      {"< in a quoted value", "<a t=\"<b>\">", "tag(joins>):<a t=\"<b>\"> value:\"<b>\" false:6"},
      {"values that hold what a pass acts on", "<a t=\"x y\" u=\"v\" w='a\nb' x=\">\">",
       "value:\"x y\" value:'a\nb' value:\">\""},
      {"a quote that opens no value", "<a t=b\"x y\">", ""},
      {"a tag the text ends in", "<a href=x", ""},
  };
  // testing::Escaped spells the page's bytes, so line breaks and other control bytes show in a
  // failure message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(c.page), c.outline) << testing::Escaped(c.page);
  }
}

}  // namespace
// Which tags of block elements are edges on which side: only those the tree
// builder keeps, and not on a side that faces a table's text.
TEST(TokenizerTest, BlockEdges) {
  // An end tag with nothing open, or one out of place across a table's cell, joins on both sides.
  // A table with text that moves out of it marks each side that faces that text with "table<" or
  // "table>". Tags that close what is open, and the page's last tags, give no spans.
  const struct {
    const char* name;
    std::string page;
    std::string outline;
  } cases[] = {
      {"tags that close what is open", "<div><p>a</p></div><br>", ""},
      {"an end tag with nothing open", "<div>a</div></div>", "tag(joins<,joins>):</div>"},
      // A table's text that is whitespace alone is no text to join.
      {"a cell's end tag outside its table", "<table><tr><td><div>a</td></div></table>",
       "tag(joins<,joins>):</div>"},
      {"a table's sides where its text moves out", "<table>b<tr><td>a</td></tr></table>",
       "tag(joins<,joins>,table>):<table> tag(joins<,joins>,table>):<tr> "
       "tag(joins<,table<):<td> tag(joins>,table>):</td> "
       "tag(joins<,joins>,table<,table>):</tr> tag(joins<,table<):</table>"},
      {"text in a table joins before it", "a<table>b</table>",
       "tag(joins<,joins>,table>):<table> tag(joins<):</table>"},
      // A word and the whitespace after it are one run of a table's text,
      // moved out together, up to the next token ("</>" is none).
      {"a table's text runs to the next token", "<table>b</>\n</table><table>b<!---->\n</table>",
       "tag(joins<,joins>,table>):<table> markup:</> tag(joins<):</table> "
       "tag(joins<,joins>,table>):<table> markup:<!----> tag(joins<,table<):</table>"},
      {"body after the content began", "<head></head><body>a<body></body>b",
       "tag(joins<,joins>):<body> tag(joins<,joins>):</body>"},
      {"the page's last tags", "<p>a</p></body></html>", ""},
      {"an SVG element of a block's name", "<svg><section></section></svg>",
       "tag(joins<,joins>):<section> tag(joins<,joins>):</section>"},
      {"a late doctype", "a<!DOCTYPE html>",
       "markup:<!DOCTYPE html> tag(joins<,joins>):<!DOCTYPE html>"},
  };
  // Unlike Outline, a failure here shows only the row's name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(c.page), c.outline);
  }
}

}  // namespace velmar

namespace velmar {
namespace {

// Every listed name finds its entry in any letter case, whether or not 16
// bytes can be read from its start; a byte next to the letters ("@", "[",
// "`", "{", one above 127) is no letter.
TEST(TokenizerTest, TagNames) {
  // kOther stands for names that are not listed, so it has no spelling to check.
  for (const TagNameEntry& entry : kTagNames) {
    if (entry.id == TagName::kOther) continue;
    std::string upper(entry.name);
    // Makes ASCII lowercase letters upper case, since 'a' (97) minus 32 is 'A' (65). Other bytes,
    // such as "-", stay.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (const std::string& name : {std::string(entry.name), upper}) {
      // The second call is given a view of just the name and the padded size, so it may read 16
      // bytes from the name's start. It must still look only at the name's own bytes.
      const std::string padded = name + std::string(16, ' ');
      EXPECT_EQ(LookUpTagName(name), entry.id) << name;
      EXPECT_EQ(LookUpTagName(std::string_view(padded).substr(0, name.size()), padded.size()),
                entry.id)
          << name;
    }
  }
  using namespace std::string_view_literals;
  // Bytes just outside the letter ranges ("@" and "[" around A–Z, "`" and "{" around a–z), bytes
  // above 127, a trailing NUL, and names that are one byte short of or beyond a listed name must
  // all give kOther. The sv literals keep an embedded "\0" as part of the name.
  for (const std::string_view name :
       {"@"sv, "["sv, "`"sv, "{"sv, "b\xC2"sv, "\xC2"sv, "divx"sv, "di"sv, "blockquotes"sv,
        "annotation-xml0"sv, "b\0"sv, "Bb"sv, "TABLEX"sv, "p@"sv, "p`"sv, "P\xE0"sv, "\xD0"sv,
        "\xC2\xD2"sv}) {
    const std::string padded = std::string(name) + std::string(16, ' ');
    // Checks the lookup with only the name's own bytes readable, as for the listed names above.
    EXPECT_EQ(LookUpTagName(name), TagName::kOther) << name;
    // Checks the lookup with 16 bytes readable from the name's start, where the padding blanks
    // must not change the result.
    EXPECT_EQ(LookUpTagName(std::string_view(padded).substr(0, name.size()), padded.size()),
              TagName::kOther)
        << name;
  }
}

}  // namespace
}  // namespace velmar
