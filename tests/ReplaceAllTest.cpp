// The substitution pass: blanks, line breaks, webbot tags and simple tags,
// through whole Compress runs with only the named options on, and single
// calls where a call's own behaviour is the point.

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace velmar::testing {
namespace {

using namespace std::string_literals;

TEST(ReplaceAllTest, Blanks) {
  const CompressCase cases[] = {
      {"two blanks", "x  y", kSpaces, "x y"},
      {"three", "x   y", kSpaces, "x y"},
      {"five", "x     y", kSpaces, "x y"},
      {"nine", "x         y", kSpaces, "x y"},
      {"blanks before a tag's >", "<a            >x", kSpaces, "<a>x"},
      {"only byte 32 is a blank", "a\t\tb  c", kSpaces, "a\t\tb c"},
      {"text of four blanks", "    ", kSpaces, " "},
      {"pre protected", "<pre>a  b</pre>  c", kSpaces, "<pre>a  b</pre> c"},
      {"PRE any case", "<PRE>a  b</Pre>  c", kSpaces, "<PRE>a  b</Pre> c"},
      {"textarea protected", "<textarea>a  b</textarea>  c", kSpaces,
       "<textarea>a  b</textarea> c"},
      {"script protected", "<script language=x>a  b</SCRIPT>  c", kSpaces,
       "<script language=x>a  b</SCRIPT> c"},
      {"region never closes", "a  b<pre>c  d", kSpaces, "a b<pre>c  d"},
      // A comment is copied whole, and a <pre> in it is no element.
      {"opener inside a comment", "<!-- <pre> -->a  b", kSpaces, "<!-- <pre> -->a b"},
      // A pre inside a pre shows its whitespace until the outer one ends.
      {"nested pre", "<pre><pre></pre>a  b</pre>  c", kSpaces, "<pre><pre></pre>a  b</pre> c"},
      {"inside a tag", "<a href=x   >", kSpaces, "<a href=x>"},
      {"blank after a tag's >", "<b> y", kSpaces, "<b> y"},
      {"blank pass before simple tags", "<strong >x</strong>", kSpaces | kSimpleTags, "<b>x</b>"},
  };
  ExpectCompressCases(cases);
}

TEST(ReplaceAllTest, LineBreaksRemoved) {
  const CompressCase cases[] = {
      {"CR LF between words", "a\r\nb", kAllReturns, "a\nb"},
      {"two CR LF", "a\r\n\r\nb", kAllReturns, "a\nb"},
      {"next to a blank", "a \r\nb", kAllReturns, "a b"},
      {"blank after", "a\r\n b", kAllReturns, "a b"},
      {"before a block tag", "a\r\n<p>", kAllReturns, "a<p>"},
      {"after a block tag", "<p>\r\nc", kAllReturns, "<p>c"},
      {"between tags", "<p>\r\n<b>x</b>\r\n</p>", kAllReturns, "<p><b>x</b></p>"},
      {"lone CR stays", "a\rb", kAllReturns, "a\rb"},
      {"lone LF stays", "a\nb", kAllReturns, "a\nb"},
      {"LF CR", "a\n\rb", kAllReturns, "a\rb"},
      {"CR CR", "a\r\rb", kAllReturns, "a\rb"},
      {"pre protected", "a\r\n<pre>b\r\nc</pre>\r\nd", kAllReturns, "a<pre>b\r\nc</pre>d"},
      {"PRE protected", "a\r\n<PRE>b\r\nc</PRE>\r\nd", kAllReturns, "a<PRE>b\r\nc</PRE>d"},
      {"doubled LF collapsed in script", "<script>a\n\nb\r\n</script>x", kAllReturns,
       "<script>a\nb\r\n</script>x"},
      {"CR calls pass over tags", "<img\r\nsrc=x>", kAllReturns, "<img\r\nsrc=x>"},
      {"LF deletion walks tags", "<img\r\n src=x>", kAllReturns, "<img\r src=x>"},
      // A missing neighbour counts as a blank.
      {"line break at the end goes", "x\r\ny\r\n", kAllReturns, "x\ny"},
      {"line break at the start goes", "\nx", kAllReturns, "x"},
      {"lone line break", "\r", kAllReturns, ""},
  };
  ExpectCompressCases(cases);
}

TEST(ReplaceAllTest, DoubledLineBreaksCollapsed) {
  const CompressCase cases[] = {
      {"three LF", "a\n\n\nb", kReturns, "a\nb"},
      {"three CR then LF", "a\r\r\r\nb", kReturns, "a\r\nb"},
      {"CR LF CR LF stays", "a\r\n\r\nb", kReturns, "a\r\n\r\nb"},
      {"inside a tag CR stays", "<p\r\r>a\r\rb", kReturns, "<p\r\r>a\rb"},
      {"inside a tag LF collapses", "<p\n\n>", kReturns, "<p\n>"},
      {"pre protected", "<pre>a\r\r\rb</pre>c\r\rd", kReturns, "<pre>a\r\r\rb</pre>c\rd"},
      {"script not protected", "<script>a\r\r\rb</script>", kReturns, "<script>a\rb</script>"},
      {"< without > ends the CR call", "a<b\r\r", kReturns, "a<b\r\r"},
      {"CR CR before <", "a\r\r<b", kReturns, "a\r<b"},
      {"opener inside a tag unseen", "<!-- <pre> -->a\r\r\rb", kReturns, "<!-- <pre> -->a\rb"},
      {"AllReturns wins over Returns", "a\r\n\r\nb", kReturns | kAllReturns, "a\nb"},
  };
  ExpectCompressCases(cases);
}

TEST(ReplaceAllTest, WebbotTags) {
  const CompressCase cases[] = {
      {"removed", "x<!--webbot bot='a' -->y", kReturns | kWebbots, "xy"},
      {"any case", "x<!--WebBot bot='a' -->y", kReturns | kWebbots, "xy"},
      {"blank before webbot", "x<!-- webbot bot='a' -->y", kReturns | kWebbots,
       "x<!-- webbot bot='a' -->y"},
      {"no >", "x<!--webbot bot='a'", kReturns | kWebbots, "x<!--webbot bot='a'"},
      // The whole comment goes, a ">" in it or not: nothing of it shows.
      {"a > inside", "a<!--webbot x='>' -->b", kReturns | kWebbots, "ab"},
      {"inside pre", "<pre><!--webbot bot='a' --></pre>x", kReturns | kWebbots,
       "<pre><!--webbot bot='a' --></pre>x"},
      {"needs a line-break option", "x<!--webbot bot='a' -->y", kWebbots | kSpaces,
       "x<!--webbot bot='a' -->y"},
      // The scan goes on where a removed tag began.
      {"two in a row", "a<!--webbot 1--><!--webbot 2-->b", kReturns | kWebbots, "ab"},
      {"CR CR right after", "a<!--webbot 1-->\r\r\rb", kReturns | kWebbots, "a\rb"},
      {"with AllReturns", "a\r\n<!--webbot x-->\r\nb", kAllReturns | kWebbots, "a\nb"},
      // Kept where the text either side would meet as a tag or a reference.
      {"after a <", "P<<!--webbot 1--><!--webbot 2-->y", kReturns | kWebbots, "P<<!--webbot 1-->y"},
      {"inside a reference's name", "&am<!--webbot x-->p; &#<!--webbot x-->38;",
       kReturns | kWebbots, "&am<!--webbot x-->p; &#<!--webbot x-->38;"},
      {"holding bytes above 127", "a<!--webbot x='\xff'-->b", kReturns | kWebbots,
       "a<!--webbot x='\xff'-->b"},
      {"before a byte-order mark's bytes", "<!--webbot x-->\xfe\xff", kReturns | kWebbots,
       "<!--webbot x-->\xfe\xff"},
      // Nor where two bytes of a character, or a CR and an LF, would meet.
      {"after a byte above 127", "caf\xC3<!--webbot x-->\xA9", kReturns | kWebbots,
       "caf\xC3<!--webbot x-->\xA9"},
      {"between CR and LF", "a\r<!--webbot x-->\nb", kReturns | kWebbots, "a\r<!--webbot x-->\nb"},
  };
  ExpectCompressCases(cases);
}

TEST(ReplaceAllTest, SimpleTags) {
  const CompressCase cases[] = {
      {"strong any case", "<STRONG>x</Strong>", kSimpleTags, "<b>x</b>"},
      {"strike and em", "<strike>x</strike><EM>y</EM>", kSimpleTags, "<s>x</s><i>y</i>"},
      {"end tag alone", "</STRIKE>", kSimpleTags, "</s>"},
      {"repeated", "<strong><strong>", kSimpleTags, "<b><b>"},
      {"inside pre", "<pre><em>x</em></pre>", kSimpleTags, "<pre><i>x</i></pre>"},
      // A textarea holds text, not tags: what shows in the field stays.
      {"not inside textarea", "<textarea><strong>x</strong></textarea>", kSimpleTags,
       "<textarea><strong>x</strong></textarea>"},
      {"not inside script", "<script><em>x</em></script>", kSimpleTags,
       "<script><em>x</em></script>"},
      // An end tag a browser reads as </strong> still closes what <b> opens.
      {"end tags in every form", "<strong>a</strong x=\"1\">b<em>c</EM\n>d<strike>e</strike/>",
       kSimpleTags, "<b>a</b x=\"1\">b<i>c</i\n>d<s>e</s/>"},
      {"end tags of longer names", "</strongest></emx>", kSimpleTags, "</strongest></emx>"},
      {"in an element named script...", "<scriptx><em>a</em></scriptx>", kSimpleTags,
       "<scriptx><i>a</i></scriptx>"},
      // Where b and strong are misnested, </strong> would close a b once
      // renamed: strong keeps its name in the page; em is renamed still.
      {"misnested with b", "<b>x</strong>y</b><strong>z</strong><em>w</em>", kSimpleTags,
       "<b>x</strong>y</b><strong>z</strong><i>w</i>"},
      {"the nearer of the pair", "<strong>a<b>x</strong>y</b>", kSimpleTags,
       "<strong>a<b>x</strong>y</b>"},
      {"nested properly", "<b>a<strong>x</strong>y</b>", kSimpleTags, "<b>a<b>x</b>y</b>"},
      // A browser keeps three like formatting elements open at most: a
      // fourth b would drop another.
      {"four of a pair open", "<strong><b><strong><strong>x", kSimpleTags,
       "<strong><b><strong><strong>x"},
      // Where the rest of the page is left whole (a CDATA section or a bogus
      // comment, depending on the node; noscript, read as markup with
      // scripting off), an end tag there stays: its start tag keeps its name.
      {"end tag in text left whole", "<svg><title><STRONG><![CDATA[></STRONG>>", kSimpleTags,
       "<svg><title><STRONG><![CDATA[></STRONG>>"},
      {"end tag in noscript", "<em>a<noscript></em></noscript>b</em>", kSimpleTags,
       "<em>a<noscript></em></noscript>b</em>"},
      {"closed before", "<em>a</em><svg><title><![CDATA[></em>>", kSimpleTags,
       "<i>a</i><svg><title><![CDATA[></em>>"},
  };
  ExpectCompressCases(cases);
}

TEST(ReplaceAllTest, ShortenedStartTagsKeepTheirAttributes) {
  const CompressCase cases[] = {
      {"em with class", "<em class=\"x\">word</em> more", kSimpleTags,
       "<i class=\"x\">word</i> more"},
      {"STRONG with CR LF", "<STRONG\r\nid=a>x</STRONG>", kSimpleTags, "<b\r\nid=a>x</b>"},
      {"Strike with tab", "<Strike\tclass=a>x</strike>", kSimpleTags, "<s\tclass=a>x</s>"},
      {"em with LF", "<em\nx>", kSimpleTags, "<i\nx>"},
      {"em with CR", "<eM\rx>", kSimpleTags, "<i\rx>"},
      {"em with FF", "<em\fx>", kSimpleTags, "<i\fx>"},
      {"self-closing", "<strong/>", kSimpleTags, "<b/>"},
      {"longer names stay", "<embed><emphasis><strongest><strikeout>", kSimpleTags,
       "<embed><emphasis><strongest><strikeout>"},
      {"name at the end of the text", "x<em", kSimpleTags, "x<em"},
      {"not inside script", "<script><em class=x>y</em></script>", kSimpleTags,
       "<script><em class=x>y</em></script>"},
      {"inside pre", "<pre><strong id=a>x</strong></pre>", kSimpleTags, "<pre><b id=a>x</b></pre>"},
      {"with every option", "<p>\r\n  <em class=\"note\">Hi</em>\r\n</p>", kAll,
       "<p> <i class=note>Hi</i></p>"},
  };
  ExpectCompressCases(cases);
}

// A line break is the only gap between two words when an inline tag stands
// next to it: it goes only at the edge of a block, where no gap is drawn.
TEST(ReplaceAllTest, WordsNeverRunTogether) {
  const CompressCase cases[] = {
      {"inline tag after", "See the\n<a href=c.html>log</a> for", kAllReturns,
       "See the\n<a href=c.html>log</a> for"},
      {"inline tag before", "<code>len()</code>\ntwice", kAllReturns, "<code>len()</code>\ntwice"},
      {"inline tags on both sides", "<b>bold</b>\n<i>italic</i>", kAllReturns,
       "<b>bold</b>\n<i>italic</i>"},
      {"CR LF shortened to LF", "calling\r\n<code>x</code>", kAllReturns,
       "calling\n<code>x</code>"},
      {"lone CR stays", "a\r<img src=x>", kAllReturns, "a\r<img src=x>"},
      {"block start tag after", "text\n<p>more", kAllReturns, "text<p>more"},
      {"block end tag before", "<div>x</div>\nword", kAllReturns, "<div>x</div>word"},
      {"block end tag after", "<li>word\r\n</li>", kAllReturns, "<li>word</li>"},
      {"br", "a<br>\nb", kAllReturns, "a<br>b"},
      {"BR/ in capitals", "a<BR/>\r\nb", kAllReturns, "a<BR/>b"},
      {"h1 with attributes", "<H1 class=t>\nTitle", kAllReturns, "<H1 class=t>Title"},
      {"doctype", "<!DOCTYPE html>\n<html>", kAllReturns, "<!DOCTYPE html><html>"},
      {"b is not bdi", "x\n<bdi>y", kAllReturns, "x\n<bdi>y"},
      {"br is not brx", "x\n<brx>y</brx>\nz", kAllReturns, "x\n<brx>y</brx>\nz"},
      {"whole name: body goes, b stays", "<head>\n<body>x\n<b>y", kAllReturns,
       "<head><body>x\n<b>y"},
      {"comment is inline", "a\n<!-- c -->\nb", kAllReturns, "a\n<!-- c -->\nb"},
      {"> inside a value makes the tag unknown", "<p title=\"a>b\">\nx", kAllReturns,
       "<p title=\"a>b\">\nx"},
      {"text > is no tag", "a > b\nc>\nd", kAllReturns, "a > b\nc>\nd"},
      {"blank next to it still goes", "<b>x</b> \n<i>y</i>", kAllReturns, "<b>x</b> <i>y</i>"},
      {"at the end of the text", "<b>x</b>\n", kAllReturns, "<b>x</b>"},
      {"at the start of the text", "\r\n<b>x</b>", kAllReturns, "<b>x</b>"},
      {"not to leave a byte-order mark first", "\r\n\xff\xfe", kAllReturns, "\n\xff\xfe"},
      {"a < that is text passes over no tag", "<<p n=\">\r\r\">\r\rx", kReturns,
       "<<p n=\">\r\r\">\rx"},
      {"name running to the end is no tag", "x\n<p", kAllReturns, "x\n<p"},
      {"pre untouched", "<pre>a\n<p>b</pre>", kAllReturns, "<pre>a\n<p>b</pre>"},
      {"script untouched", "<script>a\n</div>\nb</script>", kAllReturns,
       "<script>a\n</div>\nb</script>"},
      {"with every option",
       "<p>See the\r\n  <a href=\"x.html\">log</a>\r\nfor <em>more</em>\r\n</p>", kAll,
       "<p>See the <a href=x.html>log</a>\nfor <i>more</i></p>"},
  };
  ExpectCompressCases(cases);
}

// A block element's tag is an edge only where a browser's tree has one:
// the tags it ignores, and the text it moves out of a table, join the words
// either side.
TEST(ReplaceAllTest, OnlyTagsABrowserKeepsAreEdges) {
  const CompressCase cases[] = {
      {"end tag with nothing open", "c</pre>\r\nd</div>\ne", kAllReturns, "c</pre>\nd</div>\ne"},
      {"item closed by the next one", "<ul><li>a<li>b</li>\nc</li>\nd", kAllReturns,
       "<ul><li>a<li>b</li>c</li>\nd"},
      {"div outside the cell", "<div>a<table><tr><td>b</div>\nc", kAllReturns,
       "<div>a<table><tr><td>b</div>\nc"},
      {"table parts outside a table", "c<td>\nd</tr>\ne", kAllReturns, "c<td>\nd</tr>\ne"},
      {"body once the page has begun", "c<body>\nd</body>\ne", kAllReturns, "c<body>\nd</body>\ne"},
      {"the page's last tags", "<html>\n<body>\n<p>c</p>\n</body>\n</html>\n", kAllReturns,
       "<html><body><p>c</p></body></html>"},
      // What follows </body> lands where the tree is, inside SVG or MathML
      // too: a tag there is content after it.
      {"SVG or MathML after </body>", "<math>a</body>\r<math>", kAllReturns,
       "<math>a</body>\r<math>"},
      {"...and an end tag", "a<math></body>\n</math>b", kAllReturns, "a<math></body>\n</math>b"},
      {"...and a CDATA section", "<math>g</body>\r<![CDATA[x", kAllReturns,
       "<math>g</body>\r<![CDATA[x"},
      // <dt> closes the open dt past a div and a legend, which are no
      // special elements there: the </div> after it closes nothing.
      {"dt past a legend", "<dt><div><legend><dt>a</div>\nb", kAllReturns,
       "<dt><div><legend><dt>a</div>\nb"},
      {"li past a p", "<li><p>x<li>a</li>\n</li>\nb", kAllReturns, "<li><p>x<li>a</li></li>\nb"},
      {"</form> leaves its content open", "<form><b>x</form>\ny", kAllReturns,
       "<form><b>x</form>\ny"},
      {"a form inside a form", "<form>c<form>\nd", kAllReturns, "<form>c<form>\nd"},
      {"inside a select", "<select><option>a<div>\nb</select>", kAllReturns,
       "<select><option>a<div>\nb</select>"},
      {"hidden title", "c<title>t</title>\nd", kAllReturns, "c<title>t</title>\nd"},
      {"SVG element of a block's name", "<svg><section>a</section>\nb</svg>", kAllReturns,
       "<svg><section>a</section>\nb</svg>"},
      {"a table's whitespace", "<table>\n<tr>\n<td>x</td>\n</tr>\n</table>\n", kAllReturns,
       "<table><tr><td>x</td></tr></table>"},
      {"text moved out of a table", "c\n<table>d\n<tr><td>x</td>\n</tr>\n</table>", kAllReturns,
       "c\n<table>d\n<tr><td>x</td></tr></table>"},
      {"a doctype after text", "x<!DOCTYPE html>\ny", kAllReturns, "x<!DOCTYPE html>\ny"},
      {"a comment that holds a tag", "a<!-- <p -->\nb", kAllReturns, "a<!-- <p -->\nb"},
      {"a block's name inside another tag", "a<a b=\">\"<p>\nb", kAllReturns, "a<a b=\">\"<p>\nb"},
      {"text in an element moved out of a table", "<table><a>a<body>\n<e>b", kAllReturns,
       "<table><a>a<body>\n<e>b"},
      {"a table's text joins across rows", "<table><tr><td>a</td>b\n</tr>\n<tr>\nc", kAllReturns,
       "<table><tr><td>a</td>b\n</tr><tr>\nc"},
      // The <div> moved out is still read by the table's rules: the second
      // <table> ends the first, and the last </table> is a stray.
      {"a table inside what a table moved out", "<table><div><table></table>t</table>\n>",
       kAllReturns, "<table><div><table></table>t</table>\n>"},
      // The row a cell opens ends at </tr>: "c" and "e" go before the table
      // as one text.
      {"a row a cell opens", "<table><td></tr>c\n<tr>e", kAllReturns, "<table><td></tr>c\n<tr>e"},
      {"a body a cell opens", "<table><td></tbody>c\n<tr>e", kAllReturns,
       "<table><td></tbody>c\n<tr>e"},
      {"a table inside a cell", "<table><tr><td><div><table></table>t</table>\n>", kAllReturns,
       "<table><tr><td><div><table></table>t</table>>"},
      // A formatting element that another element's end closes is opened
      // again by the next text, whitespace too: the <p> after it lies
      // inside the copy only while that whitespace is there.
      // (Where the copy is made outside a paragraph, which paragraph holds it
      // later is not followed: the later line breaks stay too.)
      {"a <b> the paragraph's end closed", "<p><b>x</p>\n<p>y</p>\n<p>z</p>", kAllReturns,
       "<p><b>x</p>\n<p>y</p>\n<p>z</p>"},
      {"a stray end tag that may have closed the paragraph", "<p><b>x</pre>k</p>\n<p>y",
       kAllReturns, "<p><b>x</pre>k</p>\n<p>y"},
      {"a <b> a block's end closed", "<div><i>x</div>\n<div>y</div>", kAllReturns,
       "<div><i>x</div>\n<div>y</div>"},
      {"a <b> that a new paragraph closed", "<p><b>x<p>\n<div>y</div>", kAllReturns,
       "<p><b>x<p>\n<div>y</div>"},
      {"an <i> the end of the <b> around it closed", "<p><b><i>x</b>\n</p>", kAllReturns,
       "<p><b><i>x</b>\n</p>"},
      {"closed by its own end tag", "<p><b>x</b></p>\n<p>y</p>", kAllReturns,
       "<p><b>x</b></p><p>y</p>"},
      // The copy of <a> that "x" needs is moved out of the table with it, and
      // the line break after goes into that copy, not into the table.
      {"a copy moved out of a table", "b<table><a><table>x</td>\n<r>-", kAllReturns,
       "b<table><a><table>x</td>\n<r>-"},
      // "</>" is no token: the line break after it is in the same run of a
      // table's text as the ">" before it, and moved out with it.
      {"a table's text across </>", "b<table>></>\n<tr>>", kAllReturns, "b<table>></>\n<tr>>"},
      {"a table's whitespace after a comment", "<table>x<!--c-->\n<tr>", kAllReturns,
       "<table>x<!--c--><tr>"},
      // The <tr> goes into the table; "c" before it and ">" after it are both
      // moved out, side by side.
      {"a table's part after what the table moved out", "o<table><a><option><a>c\n<tr>>",
       kAllReturns, "o<table><a><option><a>c\n<tr>>"},
      // </table> read from an SVG title moved out of the table closes the
      // table: the title bounds every scope but a table's.
      {"a table closed from a point", "b<table><svg><title></table>>\n<tr>>", kAllReturns,
       "b<table><svg><title></table>>\n<tr>>"},
  };
  ExpectCompressCases(cases);
}

// The blank before ">" goes only where the ">" ends a tag.
TEST(ReplaceAllTest, BlankBeforeTagEnd) {
  const CompressCase cases[] = {
      {"start tag", "<p class=x >", kSpaces, "<p class=x>"},
      {"end tag", "</p >", kSpaces, "</p>"},
      {"not in a comment", "<!-- x -- >y", kSpaces, "<!-- x -- >y"},
      {"text >", "<p>zoom is > 1</p>", kSpaces, "<p>zoom is > 1</p>"},
      {"< before a blank is text", "a < b > c", kSpaces, "a < b > c"},
      {"nothing before", " >", kSpaces, " >"},
      {"> inside a value", "<a title=\"x>y\" >", kSpaces, "<a title=\"x>y\" >"},
      {"not after a slash", "<svg/  >x", kSpaces, "<svg/ >x"},
  };
  ExpectCompressCases(cases);
}

// Quoted attribute values are copied whole by every call.
TEST(ReplaceAllTest, QuotedValuesKeepTheirWhitespace) {
  const CompressCase cases[] = {
      {"title with line breaks and blanks",
       "<a title=\"error.Why?\n\n#include <iostream>\n\nusing  std;\">x</a>", kAllReturns | kSpaces,
       "<a title=\"error.Why?\n\n#include <iostream>\n\nusing  std;\">x</a>"},
      {"CR inside a value with > in it", "<p title=\"a>\r\n\r\nb\">\r\nx", kAllReturns,
       "<p title=\"a>\r\n\r\nb\">\nx"},
      {"single-quoted value", "<input value='a  b\r\n'>", kAllReturns | kSpaces,
       "<input value='a  b\r\n'>"},
      {"blanks between attributes still collapse", "<a  href=\"a  b\"   id=x  >", kSpaces,
       "<a href=\"a  b\" id=x>"},
      {"blank before > after a value", "<a href=\"a b\" >", kSpaces, "<a href=\"a b\">"},
      {"unquoted value", "<a href=x  id=y>", kSpaces, "<a href=x id=y>"},
      {"value that never closes", "<a title=\"a  b>c  d", kSpaces, "<a title=\"a b>c d"},
      {"blanks around =", "<a title = \"a  b\">", kSpaces, "<a title = \"a  b\">"},
      {"quote in a name is no value", "<a \"b  c\">", kSpaces, "<a \"b c\">"},
      {"end tag values", "</a x=\"  \">", kSpaces, "</a x=\"  \">"},
      {"tag name in a value", "<a title=\"<strong>x\"><strong>", kSimpleTags,
       "<a title=\"<strong>x\"><b>"},
      {"region opening in a value", "<a title=\"<pre>\">a  b</pre>", kSpaces,
       "<a title=\"<pre>\">a b</pre>"},
      {"tag open across a region", "<a <pre x=\"</pre>\"  y=\"a  b\">", kSpaces,
       "<a <pre x=\"</pre>\" y=\"a  b\">"},
      // Found by the fuzzer: the tag open at a region opening must be read
      // before the scan moves any of its bytes.
      {"tag open at a region opening", "\n\n<t='\n\n><a=\n\n\xe5<pre='</pre><a r='<pre'\n\n",
       kAllReturns, "<t='\n><a=\n\xe5<pre='</pre><a r='<pre'"},
      {"doubled LF in a value", "<a title=\"a\n\nb\">\n\nc", kReturns, "<a title=\"a\n\nb\">\nc"},
      {"CR CR in a value after >", "<a title=\"a>\r\r\rb\">\r\r\rc", kReturns,
       "<a title=\"a>\r\r\rb\">\rc"},
      {"with every option", "<input type=\"text\" value=\"two  words\" >\r\n", kAll,
       "<input type=text value=\"two  words\">"},
  };
  ExpectCompressCases(cases);
}

// What a browser does not read as text or tags is copied whole: comments
// with every ending the tokenizer gives, doctypes, CDATA in SVG, the text
// content of elements, values, scripts whose line breaks could change a
// JavaScript value.
TEST(ReplaceAllTest, MarkupAndTextContentAsABrowserReadsThem) {
  const CompressCase cases[] = {
      {"comment ended by --!>", "FOO<!-- BAR --! >BAZ", kSpaces, "FOO<!-- BAR --! >BAZ"},
      {"comment not ended by -- >", "FOO<!-- BAR --   >BAZ", kSpaces, "FOO<!-- BAR --   >BAZ"},
      {"line breaks in a comment", "<!--\n<h2>a</h2>\n<p>b</p>\n-->x", kAllReturns,
       "<!--\n<h2>a</h2>\n<p>b</p>\n-->x"},
      {"tags in a comment", "<!-- <strong>x</strong> -->", kSimpleTags,
       "<!-- <strong>x</strong> -->"},
      {"<!--> ends at once", "<!-->a  b", kSpaces, "<!-->a b"},
      {"unterminated comment", "a  b<!-- c  d", kSpaces, "a b<!-- c  d"},
      {"xmp shows its whitespace", "<xmp> <!-- > --> </xmp>", kSpaces, "<xmp> <!-- > --> </xmp>"},
      {"listing too", "<listing>a  b\r\n</listing>", kSpaces | kAllReturns,
       "<listing>a  b\r\n</listing>"},
      {"plaintext to the end", "<plaintext>a  b</plaintext>  c", kSpaces,
       "<plaintext>a  b</plaintext>  c"},
      {"doctype identifier", "<!DOCTYPE potato PUBLIC 'go:hh   of' >", kSpaces,
       "<!DOCTYPE potato PUBLIC 'go:hh   of' >"},
      {"CDATA in SVG", "<svg><![CDATA[]] >]]>", kSpaces, "<svg><![CDATA[]] >]]>"},
      {"bogus comment", "<?php  x ?>a  b", kSpaces, "<?php  x ?>a b"},
      {"closing text in the opening tag's value: pre", "<pre t=\"</pre>  \">x", kSpaces,
       "<pre t=\"</pre>  \">x"},
      {"textarea", "<textarea t=\"</textarea>\r\n \">x", kAllReturns,
       "<textarea t=\"</textarea>\r\n \">x"},
      {"webbot in a value", "<pre t=\"</pre><!--webbot x>\">", kReturns | kWebbots,
       "<pre t=\"</pre><!--webbot x>\">"},
      {"title text: no tags to end a line at", "<title>a\n<p>b</title>", kAllReturns,
       "<title>a\n<p>b</title>"},
      {"style text: no tag end", "<style>a  > b</style>", kSpaces, "<style>a > b</style>"},
      // Line-break runs collapse only where no JavaScript value can change.
      {"template literal", "<script>var s = `a\n\n\nb`;</script>", kReturns,
       "<script>var s = `a\n\n\nb`;</script>"},
      {"template literal, AllReturns", "<script>var s = `a\n\n\nb`;</script>", kAllReturns,
       "<script>var s = `a\n\n\nb`;</script>"},
      {"JavaScript", "<script type=module>a\n\n\nb</script>", kReturns,
       "<script type=module>a\nb</script>"},
      {"a template", "<script type=\"text/template\">a\n\n\nb</script>", kReturns,
       "<script type=\"text/template\">a\n\n\nb</script>"},
      {"JSON", "<script type=application/ld+json>{\n\n}</script>", kReturns,
       "<script type=application/ld+json>{\n\n}</script>"},
      {"a type of blanks alone: not run", "<script type=\" \">a\n\n\nb</script>", kReturns,
       "<script type=\" \">a\n\n\nb</script>"},
      {"an empty type: JavaScript", "<script type=\"\">a\n\n\nb</script>", kReturns,
       "<script type=\"\">a\nb</script>"},
      {"language with a blank: not run", "<script language=\"javascript \">a\n\n\nb</script>",
       kReturns, "<script language=\"javascript \">a\n\n\nb</script>"},
      {"VBScript", "<script language=vbscript>a\n\n\nb</script>", kReturns,
       "<script language=vbscript>a\n\n\nb</script>"},
      {"script in SVG", "<svg><script>a\n\n\nb`</script>", kReturns,
       "<svg><script>a\n\n\nb`</script>"},
      // An integration point's end tag ends it only with no HTML open in
      // it: else the HTML rules read it, and ignore it.
      {"a point's end tag with HTML open in it", "<svg><title><m></title><xmp><em>x</em></xmp>",
       kSimpleTags, "<svg><title><m></title><xmp><em>x</em></xmp>"},
      {"a point's end tag with nothing open", "<svg><title>t</title><style><em>x</em></style>",
       kSimpleTags, "<svg><title>t</title><style><i>x</i></style>"},
      {"a point whose HTML has closed", "<svg><desc><div><b>a</b></div></desc><style><em>x",
       kSimpleTags, "<svg><desc><div><b>a</b></div></desc><style><i>x"},
      {"a paragraph a block closes", "<svg><desc><p>a<div>b</div></desc><style><em>x", kSimpleTags,
       "<svg><desc><p>a<div>b</div></desc><style><i>x"},
      {"an end tag that closes foreign content inside", "<svg><desc><p><svg><g></p></desc><em>x",
       kSimpleTags, "<svg><desc><p><svg><g></p></desc><i>x"},
      // Renamed one call at a time, <i> and a later </em> would not pair:
      // what is foreign after the </em> would change.
      {"a pair's end tag in a point", "a<svg><title><em><svg></em><title></em>", kSimpleTags,
       "a<svg><title><em><svg></em><title></em>"},
      {"a text element's end tag in a point",
       "<svg><title><title x=\"</title>\"><a b=\"c\"></title>", kInvCommas,
       "<svg><title><title x=\"</title>\"><a b=\"c\"></title>"},
      {"an end tag read past another point", "<math><mi><div><math><mi>d\n</div>x", kAllReturns,
       "<math><mi><div><math><mi>d\n</div>x"},
      // </b> read from MathML closes it when a <b> is open outside, unless a
      // scope's bound lies between: the rest is left as it is.
      {"a formatting end tag read from foreign content", "<b><math><m></b><style><i h=\"x\">  y",
       kInvCommas | kSpaces, "<b><math><m></b><style><i h=\"x\">  y"},
      {"mglyph is MathML at a text point", "<math><mi><mglyph><title><p align=center>x</p>",
       kCenter, "<math><mi><mglyph><title><center>x</center>"},
      // A style sheet's strings keep their blanks; a quote in a comment
      // opens none; a line break that ends a string unclosed stays.
      {"style strings", "<style>[title=\"a  b\"]  { content: 'x  y' } /* it's */  p  {}</style>",
       kSpaces, "<style>[title=\"a  b\"] { content: 'x  y' } /* it's */ p {}</style>"},
      {"style string ended by a line break", "<style>p{content:\"x\n color:red}</style>",
       kAllReturns, "<style>p{content:\"x\n color:red}</style>"},
      // The block edges do not follow a template's content: a select in one
      // leaves the rest whole, as the select rule cannot tell its end.
      {"select in a template", "<template><select><title><textarea></title>a   b</textarea>",
       kSpaces, "<template><select><title><textarea></title>a   b</textarea>"},
  };
  ExpectCompressCases(cases);
}

TEST(ReplaceAllTest, OnlyRealTagsAreRenamed) {
  const CompressCase cases[] = {
      {"title text", "<title>foo<span>bar</em>", kSimpleTags, "<title>foo<span>bar</em>"},
      {"textarea text", "<textarea><strong>x</strong></textarea>", kSimpleTags,
       "<textarea><strong>x</strong></textarea>"},
      {"in an unquoted value", "<div c=d<strong>>x", kSimpleTags, "<div c=d<strong>>x"},
      {"in a tag name", "<col><colgroup<strike>>x", kSimpleTags, "<col><colgroup<strike>>x"},
      {"an end tag in a tag", "<a b</em>", kSimpleTags, "<a b</em>"},
      {"closing text in a value", "<script t=\"</script><strong>\">", kSimpleTags,
       "<script t=\"</script><strong>\">"},
      {"noscript text", "<noscript><em>x</em></noscript><em>y</em>", kSimpleTags,
       "<noscript><em>x</em></noscript><i>y</i>"},
      // Text with scripting on, markup with it off: the same only as it was.
      {"noscript whole", "<noscript><!--  x  -->\n\n<p>  a</p></noscript>", kSpaces | kAllReturns,
       "<noscript><!--  x  -->\n\n<p>  a</p></noscript>"},
      {"style with a string in a select", "<select><style>[\"\n\n", kAllReturns,
       "<select><style>[\"\n\n"},
      // Dropped by older parsers, which then read a script to </script>.
      // "</style" at the end is text of the style sheet; "</style\n" is not.
      {"an end tag the page ends in", "<style>a</style\n", kAllReturns, "<style>a</style\n"},
      {"math in a select: the rest whole", "<select><math><select><title><p g=\"e\">", kInvCommas,
       "<select><math><select><title><p g=\"e\">"},
      // "\" before a line break is no escape, and must not become one.
      {"style: a backslash before a line break", "<style>\\\r  x", kAllReturns | kSpaces,
       "<style>\\\r x"},
      {"xmp in a select: the rest whole",
       "<select><xmp><script></xmp><!--webbot bot=x-->  a\n\n</select>",
       kWebbots | kSpaces | kAllReturns,
       "<select><xmp><script></xmp><!--webbot bot=x-->  a\n\n</select>"},
      // A "<" that starts no tag stops where a string begins.
      {"CR after a string behind a stray <", "<style><\"\r\r", kAllReturns, "<style><\"\r"},
      {"SVG style holds markup", "<svg><style><em>x</em></style></svg>", kSimpleTags,
       "<svg><style><i>x</i></style></svg>"},
      {"HTML again after SVG", "<svg></svg><style><em>x</em></style>", kSimpleTags,
       "<svg></svg><style><em>x</em></style>"},
      {"a paragraph leaves SVG", "<svg><p><style><em>x</em></style>", kSimpleTags,
       "<svg><p><style><em>x</em></style>"},
      {"foreignObject reads HTML", "<svg><foreignObject><style><em>x</em></style>", kSimpleTags,
       "<svg><foreignObject><style><em>x</em></style>"},
  };
  ExpectCompressCases(cases);
}

// Single calls, engine and reference side by side.
struct CallCase {
  const char* name;
  std::string input;
  std::string search;
  std::string replacement;
  bool in_blocks;
  bool skip_scripts;
  std::string expected;
};

TEST(ReplaceAllTest, SingleCalls) {
  const CallCase cases[] = {
      {"two blanks by one collapses any run", "x         y", "  ", " ", false, true, "x y"},
      {"four by one leaves 1", "x    y", "    ", " ", false, true, "x y"},
      {"four by one leaves 2", "x     y", "    ", " ", false, true, "x  y"},
      {"four by one leaves 3", "x      y", "    ", " ", false, true, "x   y"},
      {"four by one at 7", "x       y", "    ", " ", false, true, "x y"},
      {"four by one at 8", "x        y", "    ", " ", false, true, "x  y"},
      {"four by one at 9", "x         y", "    ", " ", false, true, "x   y"},
      {"CR LF deletion after a block tag", "<p>\r\n\r\nb", "\r\n", "", false, true, "<p>b"},
      {"CR LF after text > stays", "a>\r\nb", "\r\n", "", false, true, "a>\r\nb"},
      {"CR LF deletion between words", "a\r\n\r\nb", "\r\n", "", false, true, "a\r\nb"},
      {"capital letter in search", "<STRONG>", "<STRONG>", "<b>", true, true, "<STRONG>"},
      {"NUL and high bytes pass", "a\0\xff  b"s, "  ", " ", false, true, "a\0\xff b"s},
      {"empty text", "", "  ", " ", false, true, ""},
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + Escaped(c.input));
    const std::string engine = RunPass(c.input, kAll, [&](WorkingState& state) {
      ReplaceAll(state, c.search, c.replacement, c.in_blocks, c.skip_scripts);
    });
    std::string reference = c.input;
    reference::ReplaceAll(reference, c.search, c.replacement, c.in_blocks, c.skip_scripts, true);
    EXPECT_EQ(Escaped(engine), Escaped(c.expected));
    EXPECT_EQ(Escaped(reference), Escaped(c.expected));
  }
}

TEST(SkipPastClosingTagTest, StopsOnSecondByteOrAtTheEnd) {
  std::size_t index = 0;
  EXPECT_TRUE(SkipPastClosingTag("<pre>x</PRE>y", index, "</pre>"));
  EXPECT_EQ(index, 7u);
  index = 0;
  EXPECT_FALSE(SkipPastClosingTag("<pre>x</pr", index, "</pre>"));
  EXPECT_EQ(index, 10u);
}

}  // namespace
}  // namespace velmar::testing
