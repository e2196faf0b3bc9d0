// The EndTags extra: each omission the standard allows that the engine
// makes, and the places where the same end tag must stay because the tree
// a browser builds would differ without it.

#include <gtest/gtest.h>

#include <string>

#include "OptionalTags.h"
#include "TestSupport.h"

namespace velmar::testing {
namespace {

// Each row gives a name, the page, the options, and the output expected. The rows run from a
// single omission to mixed ones. The kMax pair shows that once the blanks between items are
// removed every </li> can go, while an </li> followed by a kept blank stays, since that blank
// would otherwise become text inside the item.
TEST(OmitEndTagsTest, EndTagsThatGo) {
  // The kEndTags | kComments row shows the order of the two steps: the </li> before the comment is
  // judged with the comment still there, so it stays even though the comment itself is removed.
  const CompressCase cases[] = {
      {"</li> before <li> and </ul>", "<ul><li>a</li><li><a href=x>b</a></li></ul>", kEndTags,
       "<ul><li>a<li><a href=x>b</a></ul>"},
      {"</li> at the end of an ol", "<ol><li>a <b>b</b></li></ol>", kEndTags,
       "<ol><li>a <b>b</b></ol>"},
      {"</dt> and </dd>", "<dl><dt>a</dt><dd>b</dd><dt>c</dt><dt>d</dt><dd>e</dd></dl>", kEndTags,
       "<dl><dt>a<dd>b<dt>c<dt>d<dd>e</dl>"},
      {"</p> before blocks that close it",
       "<p>a</p><div></div><p>b</p><h2>c</h2><p>d</p><ul></ul><p>e</p><p>f</p><hr><p>g</p><pre>"
       "</pre>",
       kEndTags, "<p>a<div></div><p>b<h2>c</h2><p>d<ul></ul><p>e<p>f<hr><p>g<pre></pre>"},
      {"</p> at the end of a block", "<div><p>a</p></div><blockquote><p>b</p></blockquote>",
       kEndTags, "<div><p>a</div><blockquote><p>b</blockquote>"},
      {"</p> at the end of a list item (which stays: a p was open in it)",
       "<ul><li><p>a</p></li></ul>", kEndTags, "<ul><li><p>a</li></ul>"},
      {"</p> before <table> in no-quirks mode", "<!DOCTYPE html><p>a</p><table></table>", kEndTags,
       "<!DOCTYPE html><p>a<table></table>"},
      {"</td>, </th> and </tr>", "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table>",
       kEndTags, "<table><tr><td>a<td>b<tr><th>c</table>"},
      {"</option> before <option> and <optgroup>",
       "<select><option>a</option><option>b</option><optgroup><option>c</option></select>",
       kEndTags, "<select><option>a<option>b<optgroup><option>c</option></select>"},
      {"</body> and </html> at the end", "<body><p>a</p></body>\n</html>\n", kEndTags,
       "<body><p>a</p>\n\n"},
      {"any letter case, attributes", "<UL><LI>a</LI ><Li>b</UL>", kEndTags, "<UL><LI>a<Li>b</UL>"},
      {"with every option and extra", "<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n", kMax,
       "<ul><li>one<li>two</ul>"},
      {"blanks between stay, and the end tags before them",
       "<ul>\n  <li>one</li>\n  <li>two</li>\n</ul>\n", kMax, "<ul> <li>one</li> <li>two</ul>"},
      {"off unless named", "<ul><li>a</li></ul>", kAll, "<ul><li>a</li></ul>"},
      // EndTags judges the page before the comments go, as written.
      {"a comment between, which goes after", "<ul><li>a</li><!-- c --><li>b</ul>",
       kEndTags | kComments, "<ul><li>a</li><li>b</ul>"},
  };
  ExpectCompressCases(cases);
}

// The tree would differ without them.
TEST(OmitEndTagsTest, EndTagsThatStay) {
  // Every row here runs with kEndTags alone, so a tag that stays cannot be explained by some other
  // option holding it back.
  const auto stays = [](const char* name, const char* page) {
    return Unchanged(name, page, kEndTags);
  };
  // Each row is a place where a parser would build a different tree without the end tag. After
  // text or an inline element, the paragraph would take them in. With no doctype, or an HTML 4.0
  // Transitional one, the page is in quirks mode, where <table> does not close an open p. In a
  // template, SVG or a select holding an object, the usual scope rules do not apply.
  const CompressCase cases[] = {
      stays("</p> before text", "<p>a</p>b"),
      stays("</p> before an inline element", "<p>a</p><span>b</span>"),
      stays("</p> before whitespace", "<p>a</p>\n<div>b</div>"),
      stays("</p> before a comment", "<p>a</p><!-- c --><div>b</div>"),
      stays("</p> at the end of an a", "<a href=x><p>a</p></a>"),
      stays("</p> before <form>, ignored in a form", "<form><p>a</p><form>"),
      stays("</p> with no p open", "<div>a</p><div>b</div></div>"),
      stays("</p> with a button open in it", "<p><button>a</p><div>b</div>"),
      stays("</p> with a block open in it", "<p><span><section>a</p><div>"),
      stays("</p> before <table>, no doctype: quirks", "<p>a</p><table></table>"),
      stays("</p> before <table>, HTML 4.0 Transitional: quirks",
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"><p>a</p><table>"),
      stays("</p> before <table>, HTML 4.01 Transitional without a system identifier",
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><p>a</p><table>"),
      stays("</p> before the end of a block that is not open", "<p>a</p></div>"),
      stays("</li> of an outer item, a list open since", "<li>a<ul><li>b</ul></li><li>c"),
      stays("</li> with a section open in it", "<ul><li><section>a</li><li>b</ul>"),
      stays("</li> before the end of a list that is not open", "<ol><li>a</li></ul>"),
      stays("</dd> before </dl> with a table open in it", "<dl><dd><table><td>a</dd></dl>"),
      stays("</option> around a tag", "<select><option><b>a</b></option><option>b</select>"),
      // The newer standard reads an object in a select as in a body: a
      // scope's bound, past which </select> finds no select.
      stays("</option> before </select>", "<select><object><option>x</option></select>y"),
      stays("</body> in a column group", "<table><colgroup></body>\n"),
      stays("in SVG", "<svg><foreignObject><ul><li>a</li><li>b</ul></foreignObject></svg>"),
      stays("in a template", "<template><li>a</li><li>b</template>"),
      stays("</body> before a comment", "<body>a</body><!-- c -->"),
      stays("a byte above 127 in it", "<ul><li>a</li \xA0><li>b</ul>"),
      stays("</body> before more content", "<body>a</body>b"),
      stays("</html> before the body: whitespace after it goes to the body",
            "<head></head></html>\n"),
  };
  ExpectCompressCases(cases);
}

// The doctypes that rule quirks mode out (13.2.6.4.1), and some that do
// not: a <table> right after a paragraph closes it only in the first.
TEST(OmitEndTagsTest, DoctypesThatRuleQuirksOut) {
  // The rows follow the standard's doctype check. A doctype that rules quirks out leaves the page
  // in no-quirks or limited-quirks mode, and in both of these a <table> closes an open p. HTML
  // 4.01 Transitional counts only with a system identifier, and that one particular system
  // identifier brings quirks back even under an XHTML Strict public identifier.
  const struct {
    const char* doctype;
    // True when the doctype leaves the page out of quirks mode. A ">" inside the quoted public
    // identifier ends the doctype early, so that row is false.
    bool rules_out;
  } cases[] = {
      {"<!DOCTYPE html>", true},
      {"<!doctype HTML >", true},
      {"<!DOCTYPE html SYSTEM \"about:legacy-compat\">", true},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">",
       true},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">", true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
       "\"http://www.w3.org/TR/html4/loose.dtd\">",
       true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", false},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">", false},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">", false},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
       "\"http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd\">",
       false},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD>XHTML 1.0 Strict//EN\">", false},
      {"<!DOCTYPE htm>", false},
      {"<!DOCTYPEhtml>", false},
      {"<!DOCTYPE>", false},
  };
  // Each doctype is checked twice, through the predicate and through the engine's output, so the
  // two cannot drift apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doctype);
    // RulesOutQuirks is given the doctype alone, without the page that follows it.
    EXPECT_EQ(RulesOutQuirks(c.doctype), c.rules_out);
    // For "<!DOCTYPE html>" this gives "<!DOCTYPE html><p>a</p><table></table>". The only thing
    // the engine may drop is the four bytes of "</p>".
    const std::string page = std::string(c.doctype) + "<p>a</p><table></table>";
    const std::string omitted = std::string(c.doctype) + "<p>a<table></table>";
    // When the doctype does not rule quirks out, the page must come back unchanged byte for byte,
    // because in quirks mode the table would open inside the paragraph.
    EXPECT_EQ(EngineCompress(page, kEndTags), c.rules_out ? omitted : page);
  }
  // Only the page's first token: after content, a doctype is ignored.
  EXPECT_EQ(EngineCompress("a<!DOCTYPE html><p>a</p><table>", kEndTags),
            "a<!DOCTYPE html><p>a</p><table>");
}

}  // namespace
}  // namespace velmar::testing
