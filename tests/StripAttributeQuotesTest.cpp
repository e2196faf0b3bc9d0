// The attribute quote pass, with InvCommas alone. Quotes go only where a
// browser reads the unquoted value the same; everything else stays.

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace velmar::testing {
namespace {

// Quotes go from a double-quoted value that holds none of the bytes that would change an unquoted
// reading, and that is followed by whitespace or ">". Blanks around "=" stay as they are. A CR LF
// after a value counts as whitespace. End tags and upper-case tags are handled too. A tag with no
// ">" is read to the end of the text. Attributes in the end tag of a script keep their quotes. A
// name such as "scriptx" opens no script, so the tag after it is handled. A ">" inside an earlier
// quoted value does not end the tag, so href after it still loses its quotes.
TEST(StripAttributeQuotesTest, QuotesThatGo) {
  const CompressCase cases[] = {
      {"plain case", "<a href=\"x.htm\">Link</a>", kInvCommas, "<a href=x.htm>Link</a>"},
      {"several values", "<input type=\"text\" value=\"one\" name=\"q\">", kInvCommas,
       "<input type=text value=one name=q>"},
      {"blanks around =", "<a href = \"x\" >", kInvCommas, "<a href = x >"},
      {"value then line break", "<img src=\"a.gif\"\r\nalt=\"b\">", kInvCommas,
       "<img src=a.gif\r\nalt=b>"},
      {"end tag attributes", "</a x=\"y\">", kInvCommas, "</a x=y>"},
      {"upper case tag", "<A HREF=\"X\">", kInvCommas, "<A HREF=X>"},
      {"tag without > is handled to the end", "<a href=\"x\" ", kInvCommas, "<a href=x "},
      {"text after script closes", "<script>1</script x=\"y\"><a b=\"c\">", kInvCommas,
       "<script>1</script x=\"y\"><a b=c>"},
      {"longer name is no script", "<scriptx>\"a\"</script><a b=\"c\">", kInvCommas,
       "<scriptx>\"a\"</script><a b=c>"},
      {"single quote after the tag", "<b class=\"x\">'</b>", kInvCommas, "<b class=x>'</b>"},
      {"> inside an earlier value", "<a title=\"a>b\" href=\"c\">", kInvCommas,
       "<a title=\"a>b\" href=c>"},
  };
  ExpectCompressCases(cases);
}

// A value keeps its quotes when it holds a blank, a tab, "=", "<" or a backquote, or when it is
// empty. It also keeps them when a "/" or a name follows with no whitespace between, or when the
// text ends right after the closing quote. A single-quoted value, or a value holding a single
// quote, is left as written. Outside tags, and in doctypes, processing instructions and comments,
// nothing changes. A value that holds "-->" inside a comment stays part of the comment.
TEST(StripAttributeQuotesTest, QuotesThatStay) {
  const CompressCase cases[] = {
      {"value with a blank", "<input value=\"two words\" name=\"q\">", kInvCommas,
       "<input value=\"two words\" name=q>"},
      {"any attribute with a blank", "<img alt=\"two words\" src=\"a.gif\">", kInvCommas,
       "<img alt=\"two words\" src=a.gif>"},
      {"tab", "<img alt=\"a\tb\">", kInvCommas, "<img alt=\"a\tb\">"},
      {"empty value", "<input value=\"\" name=q>", kInvCommas, "<input value=\"\" name=q>"},
      {"= in value", "<a href=\"?a=b\">", kInvCommas, "<a href=\"?a=b\">"},
      {"< and backquote", "<a b=\"<\" c=\"`\">", kInvCommas, "<a b=\"<\" c=\"`\">"},
      {"slash after value", "<img src=\"a.gif\"/>", kInvCommas, "<img src=\"a.gif\"/>"},
      {"no blank before next", "<a href=\"x\"title=\"y\">", kInvCommas, "<a href=\"x\"title=y>"},
      {"value at the end of the text", "<a href=\"x\"", kInvCommas, "<a href=\"x\""},
      {"quote in an unquoted value", "<a href=x?q=\"y\">", kInvCommas, "<a href=x?q=\"y\">"},
      {"quote in a name", "<a \"value=\"x y\">", kInvCommas, "<a \"value=\"x y\">"},
      {"quote after empty value", "<a href=\"\"x\"\">", kInvCommas, "<a href=\"\"x\"\">"},
      {"single-quoted value", "<a href=\"x\" onclick='f()'>", kInvCommas,
       "<a href=\"x\" onclick='f()'>"},
      {"single quote in a value", "<img alt=\"don't\">", kInvCommas, "<img alt=\"don't\">"},
      {"whole tag left, < included", "<a onclick='x<b href=\"c\">'>", kInvCommas,
       "<a onclick='x<b href=\"c\">'>"},
      {"quotes outside tags", "text \"quoted\" text", kInvCommas, "text \"quoted\" text"},
      {"< before a blank is text", "if a < b then \"q\" > c \"d\"", kInvCommas,
       "if a < b then \"q\" > c \"d\""},
      {"doctype", "<!DOCTYPE HTML \"x\">", kInvCommas, "<!DOCTYPE HTML \"x\">"},
      {"processing instruction", "<?xml version=\"1.0\" encoding=\"utf-8\"?>", kInvCommas,
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
      {"comment", "<!-- <a href=\"x\"> --><a href=\"y\">", kInvCommas,
       "<!-- <a href=\"x\"> --><a href=y>"},
      {"comment ended by a value", "<!-- <a b=\"-->\" c=\"d\">", kInvCommas,
       "<!-- <a b=\"-->\" c=\"d\">"},
      // "<![CDATA[" is a comment to the first ">" in HTML, CDATA to "]]>" in
      // SVG and MathML.
      {"CDATA", "<![CDATA[ x > y ]]><a b=\"c\">", kInvCommas, "<![CDATA[ x > y ]]><a b=c>"},
      {"CDATA in HTML ends at its first >", "<![CDATA[ x > <a b=\"c\"> ]]><a b=\"c\">", kInvCommas,
       "<![CDATA[ x > <a b=c> ]]><a b=c>"},
      {"CDATA in SVG ends at ]]>", "<svg><![CDATA[ x > <a b=\"c\"> ]]><a b=\"c\">", kInvCommas,
       "<svg><![CDATA[ x > <a b=\"c\"> ]]><a b=c>"},
      {"CDATA whose first > opens a comment", "<![CDATA[><!--]]><a b=\"c\" ", kInvCommas,
       "<![CDATA[><!--]]><a b=\"c\" "},
      {"bogus end tag", "</ a=\"b>c\" d=\"e\">", kInvCommas, "</ a=\"b>c\" d=\"e\">"},
      {"lone <", "<", kInvCommas, "<"},
  };
  // In the CDATA-then-comment row, "<![CDATA[>" ends at its first ">", and "<!--" then opens a
  // comment that never closes, so the tag after it stays. In the bogus end tag row, "</ " starts
  // markup that runs to the ">" inside "b>c", so d="e" is text.
  ExpectCompressCases(cases);
}

// The start tag of a script keeps its quotes along with the script's text, while the tag after its
// end is handled. A script that never closes leaves the rest of the page as it is. "</scripts>"
// does not close a script. In the swallowed-tag row, "<xmp>" lies inside "</IFRAME\t...>", so it
// opens nothing, and the "<script>" after it never closes. A title whose start tag holds
// "</title>" in a value still runs to the real "</title>".
TEST(StripAttributeQuotesTest, TextElementsLeftAlone) {
  // Each row expects quotes to go only after the element that holds text has closed, and never
  // inside it.
  const CompressCase cases[] = {
      {"script, opening tag included", "<SCRIPT type=\"a\">x=\"1\"</SCRIPT><b class=\"c\">",
       kInvCommas, "<SCRIPT type=\"a\">x=\"1\"</SCRIPT><b class=c>"},
      {"script never closes", "<script src=\"a.js\"><a href=\"b\">", kInvCommas,
       "<script src=\"a.js\"><a href=\"b\">"},
      {"longer closing name", "<script>a=\"</scripts>\"; <a b=\"c\"></script><a b=\"c\">",
       kInvCommas, "<script>a=\"</scripts>\"; <a b=\"c\"></script><a b=c>"},
      {"style", "<style>a[x=\"y\"]{}</style>", kInvCommas, "<style>a[x=\"y\"]{}</style>"},
      {"textarea", "<textarea><a b=\"c\"></textarea >", kInvCommas,
       "<textarea><a b=\"c\"></textarea >"},
      // Script text ends where the tokenizer's script data states end it.
      {"double-escaped script never ends", "<script><!--<script></script\r<p n=\"r\">", kInvCommas,
       "<script><!--<script></script\r<p n=\"r\">"},
      {"old document.write pattern",
       "<script><!-- document.write('<script src=\"a.js\"></script>'); "
       "document.write('<a href=\"x\">'); //--></script><a href=\"y\">",
       kInvCommas,
       "<script><!-- document.write('<script src=\"a.js\"></script>'); "
       "document.write('<a href=\"x\">'); //--></script><a href=y>"},
      {"escaped script ends at </script>", "<script>a<!--b</script>c<a d=\"e\">", kInvCommas,
       "<script>a<!--b</script>c<a d=e>"},
      {"--> leaves the double escape", "<script><!--<script>x-->y</script>z<a b=\"c\">", kInvCommas,
       "<script><!--<script>x-->y</script>z<a b=c>"},
      {"longer name does not escape twice", "<script><!--<scripts></script><a b=\"c\">", kInvCommas,
       "<script><!--<scripts></script><a b=c>"},
      // The closing tag is a tag to its real ">".
      {"closing tag swallows a tag", "<IfrAme></IFRAME\t<xmp><script></xmp <n\nt=\"x\"\x0c",
       kInvCommas, "<IfrAme></IFRAME\t<xmp><script></xmp <n\nt=\"x\"\x0c"},
      {"closing tag keeps its quotes", "<title>x</title a=\">\"><a b=\"c\">", kInvCommas,
       "<title>x</title a=\">\"><a b=c>"},
      {"title with > in its tag", "<title x=\"</title>\"><a b=\"c\"></title>", kInvCommas,
       "<title x=\"</title>\"><a b=\"c\"></title>"},
      {"xmp iframe noembed noframes",
       "<xmp><a b=\"c\"></xmp><iframe><a b=\"c\"></iframe><noembed><a b=\"c\"></noembed>"
       "<noframes><a b=\"c\"></noframes>",
       kInvCommas,
       "<xmp><a b=\"c\"></xmp><iframe><a b=\"c\"></iframe><noembed><a b=\"c\"></noembed>"
       "<noframes><a b=\"c\"></noframes>"},
  };
  // Every row also runs through the reference, so both must draw the same line between text and
  // tags.
  ExpectCompressCases(cases);
}

// The tokenizer's reading of text content: everything after <plaintext>,
// noscript's content (as with scripting on, in every browser by default),
// and in SVG a <style> that holds markup, not text.
TEST(StripAttributeQuotesTest, TextContentAsTheTokenizerReadsIt) {
  // Everything after "<plaintext>" is text. A noscript's text ends at the first "</noscript>",
  // even when that lies inside what looks like a quoted value, so what follows stays. Inside SVG,
  // a style holds tags that are handled as tags. After "<svg/>", a style holds text again. In
  // "<math><svg><mi><title>" the title is HTML's, so its text stays. Under annotation-xml the
  // title belongs to SVG, so "<m c=d>" loses its quotes.
  const CompressCase cases[] = {
      {"plaintext", "<plaintext><a href=\"x\">", kInvCommas, "<plaintext><a href=\"x\">"},
      {"noscript", "<noscript><a title=\"</noscript>\" href=\"x\">", kInvCommas,
       "<noscript><a title=\"</noscript>\" href=\"x\">"},
      {"after noscript", "<noscript><a href=\"x\"></noscript><a href=\"y\">", kInvCommas,
       "<noscript><a href=\"x\"></noscript><a href=y>"},
      {"style in SVG", "<svg><style><x t=\"</style><y c=\"d\">\">", kInvCommas,
       "<svg><style><x t=\"</style><y c=\"d\">\">"},
      {"style in SVG holds tags", "<svg><style><x t=\"u\"></style>", kInvCommas,
       "<svg><style><x t=u></style>"},
      {"style after SVG", "<svg/><style><x t=\"u\"></style>", kInvCommas,
       "<svg/><style><x t=\"u\"></style>"},
      // In MathML, <svg> is a MathML element but in an annotation-xml: its
      // <mi> is a text integration point, where <title> is HTML's.
      {"svg in MathML", "<math><svg><mi><title><m c=\"d\">", kInvCommas,
       "<math><svg><mi><title><m c=\"d\">"},
      {"svg in annotation-xml", "<math><annotation-xml><svg><title><m c=\"d\">", kInvCommas,
       "<math><annotation-xml><svg><title><m c=d>"},
  };
  ExpectCompressCases(cases);
}

// Once a quoted value runs past ">" with no closing quote before it, nothing after its opening
// quote changes. Quotes before it can still go, as name=q shows.
TEST(StripAttributeQuotesTest, UnterminatedValueEndsThePass) {
  // In the third row the value begins with "abc<" and closes at the quote before "c", so that
  // quote pair never leaves a value that could lose its quotes.
  const CompressCase cases[] = {
      {"value runs across > to the next quote", "<input name=\"q\" value=\"abc><b c=\"d\">",
       kInvCommas, "<input name=q value=\"abc><b c=\"d\">"},
      {"no quote at all after", "<input name=\"q\" value=\"abc><b>x</b>", kInvCommas,
       "<input name=q value=\"abc><b>x</b>"},
      {"value crosses >", "<input value=\"abc<b class=\"c\">", kInvCommas,
       "<input value=\"abc<b class=\"c\">"},
  };
  ExpectCompressCases(cases);
}

// The tokenizer lists the values the pass unquotes as positions in the text
// it read; after another pass has moved the text on, the pass reads it again.
TEST(StripAttributeQuotesTest, AfterAnotherPassOnTheSameOutline) {
  // The component only carries options for the passes; here every option is left as constructed.
  THTMLCompressor component;
  // The three line breaks become one after ReplaceAll, so every later position moves two bytes to
  // the left.
  std::string buffer = "<p>a</p>\n\n\n<a href=\"x\" title=\"y\">c</a>";
  // The state works in place on buffer's bytes, and length tracks how many of them are still in
  // use.
  WorkingState state{
      {buffer.data(), buffer.size()}, static_cast<std::int64_t>(buffer.size()), component};
  Outline outline = BuildOutline(state.Text());
  // The outline is built on the text before ReplaceAll, so its positions are two bytes off for the
  // second tag.
  state.outline = &outline;
  ReplaceAll(state, "\n\n", "\n", false, false);
  // This pass must find href and title at their new positions, or it would change the wrong bytes.
  StripAttributeQuotes(state);
  // Passes only shorten the text in place, so the result is the first state.length bytes.
  buffer.resize(static_cast<std::size_t>(state.length));
  EXPECT_EQ(buffer, "<p>a</p>\n<a href=x title=y>c</a>");
}

}  // namespace
}  // namespace velmar::testing
