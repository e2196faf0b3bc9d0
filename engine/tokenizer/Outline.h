// The outline of a page: where the HTML tokenizer reads something other
// than plain text and tags, found once and kept up to date through every
// pass (HTML Living Standard, 13.2.5 "Tokenization", with the few steps of
// 13.2.6 "Tree construction" that decide the tokenizer's state).
//
// A pass rewrites text and tags; everything else must pass through it as
// the browser reads it. The outline lists those places as spans, in order
// of their beginning:
//
//   markup      a comment ("<!--" to "-->", "--!>", "<!-->", "<!--->" or the
//               end), a doctype, a CDATA section in SVG or MathML, a bogus
//               comment ("<?...>", "<!x...>", "</" and no letter, to ">"),
//               "</>", a string of a style sheet, and the text of noscript
//               (text with scripting on, markup with it off)
//   text        the content of an element whose content is text, not markup:
//               title and textarea (RCDATA), style, xmp, iframe, noembed,
//               noframes and noscript (RAWTEXT), script (script data, with
//               its escapes), plaintext (to the end)
//   element     an element from its start tag through its end tag, for the
//               passes that leave it whole: pre, listing, textarea, xmp and
//               plaintext (their whitespace shows), script, and the elements
//               whose content is text (for the quote pass)
//   false tag   a "<" that looks like a tag's start but lies inside a tag
//               (`<div c=d<strong>`): no tag begins there
//   value       a quoted attribute value, quotes included, that holds a
//               byte a pass acts on (a line break, a blank, "<" or ">"):
//               whole to the passes that walk through tags, so that they
//               need not read the tags themselves; the quote pass keeps
//               such a value's quotes, and reads every tag itself
//   tag         a block element's tag that is no block edge on a side: a
//               line break there may be all that keeps two words apart
//               (see "Block edges" below)
//
// Conventions:
//  1. Spans are found in one forward scan; tags are read by TagScanner, so
//     a "<" or "-->" inside a quoted value ends nothing.
//  2. Whether the content of <style>, <script>, <title>... is text depends
//     on where the tag stands: inside <svg> and <math> it is markup. The
//     scan keeps the few open foreign elements and leaves foreign content
//     where the standard does (the tags listed in 13.2.6.5, </br>, </p>, and
//     </svg> or </math>); HTML integration points (foreignObject, desc,
//     title; mi, mo, mn, ms, mtext, annotation-xml for HTML) read HTML again,
//     until their end tag while no HTML element is open in them.
//  3. Where the reading is ambiguous (a "<![CDATA[" inside an integration
//     point), the span runs to the later of the two ends; if markup could
//     begin between them, to the end of the text.
//  4. A pass never changes how the text around a span is tokenized (it
//     edits whitespace in text and between attributes, quotes a value keeps
//     its meaning without, and names that tokenize alike), so the spans of
//     its output are the spans of its input, moved: OutlineCursor moves
//     them as the pass compacts the text.
//
// Block edges. A browser draws no gap at the edge of a block, so a line
// break between a word and <div> or </li> can go; but only where the tag
// makes an edge in the tree the browser builds. The scan keeps a small
// stack of the block elements open (not the inline ones) and marks the
// tags of block elements whose sides join what lies either side:
//  5. An end tag with no element of its name open in scope is ignored by
//     the tree builder (</div> with no <div> open); so are <html>, <head>,
//     <body>, <frameset> and <frame> once the page's content has begun, a
//     table's parts outside a table, a <form> inside a form, and every tag
//     inside <select> and <template>. </form> leaves the elements inside
//     the form open, so it is never an edge either.
//  6. Text directly inside a table (not in a cell or caption) is moved out
//     before the table, where it joins the text there: a side of a tag that
//     faces a table's text joins. Whitespace alone between two tags there
//     is never moved and never shown (kTableTextBefore, kTableTextAfter);
//     and a <table> whose text is moved out is no edge on its left.
//  7. In SVG and MathML, a tag that does not leave foreign content is no
//     HTML element's.
//  8. Where the stack cannot tell, a side joins: keeping a line break costs
//     a byte, removing the wrong one runs two words together.
//  9. Where formatting elements wait to be opened again by the next text
//     (ActiveFormatting.h), the tags either side of whitespace alone join
//     it: that whitespace is where the browser opens their copies.

#ifndef VELMAR_ENGINE_TOKENIZER_OUTLINE_H_
#define VELMAR_ENGINE_TOKENIZER_OUTLINE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "PositionList.h"

namespace velmar {

struct Span {
  enum Kind : unsigned char { kMarkup, kText, kElement, kFalseTagStart, kTag, kValue };
  // What a span of kind kElement is, for the passes that leave it whole.
  enum Element : unsigned char {
    kNone = 0,
    kWhitespaceShows = 1,  // pre (and names that begin so), listing, textarea, xmp, plaintext
    kScript = 2,           // script (and names that begin so)
    kTextContent = 4,      // title, textarea, style, xmp, iframe, noembed, noframes,
                           // noscript, script, plaintext: the quote pass leaves them whole
  };

  // What a span of kind kTag says of the two sides of its tag.
  enum Sides : unsigned char {
    kJoinsBefore = 1,      // the tag is no block edge on its left
    kJoinsAfter = 2,       // nor on its right
    kTableTextBefore = 4,  // a table's text is on its left (convention 6)
    kTableTextAfter = 8,   // and on its right
  };

  std::int64_t begin = 0;
  std::int64_t end = 0;  // one past the last byte; the text's end when it never ends
  Kind kind = kMarkup;
  unsigned char element = kNone;  // kElement: a set of Element flags
  // kText and kElement of a real script: a JavaScript script without a
  // backquote, whose runs of line breaks may collapse.
  bool collapsible = false;
  // kMarkup: a comment that begins "<!--webbot" and ends: a FrontPage
  // webbot comment, which the webbot option removes; but not one whose
  // removal would make a tag or a character reference of the text either
  // side ("<<!--webbot-->b", "&am<!--webbot-->p;"), one line break of a CR
  // and an LF, or one character of two bytes (a byte above 127 before it),
  // nor one that holds a byte above 127 (a browser that guesses a page's
  // encoding from its bytes may guess otherwise without them), nor one in a
  // table's own text, where it parts the text the browser moves out of the
  // table from the whitespace it leaves in, nor one in a template.
  bool webbot = false;
  // kMarkup: a comment that the Comments option removes (CommentKinds.h),
  // on the same terms as a webbot comment; nor one between <pre> or
  // <listing> and a line break, which would become the first line break
  // of their content, which a browser drops.
  bool plain_comment = false;
  unsigned char sides = 0;  // kTag: a set of Sides flags
};

// Room for what a pass's OutlineCursor keeps, made with the outline so that
// no pass allocates: spans only ever go, never come.
struct CursorMemory {
  std::vector<std::size_t> pending;
  std::vector<std::pair<std::int64_t, std::int64_t>> places;
  std::vector<std::pair<std::int64_t, std::int64_t>> text;
  std::vector<std::pair<std::int64_t, std::int64_t>> markup;
  std::vector<std::pair<std::int64_t, std::int64_t>> webbots;
  std::vector<std::int64_t> false_tags;
  std::vector<Span> tags;
};

// The short names of <strong>, <em> and <strike> whose renaming would change
// which element an end tag closes (Outline::names_kept).
enum KeptName : unsigned char { kKeepStrong = 1, kKeepEm = 2, kKeepStrike = 4 };

struct Outline {
  std::vector<Span> spans;  // in order of `begin`; elements enclose the spans in them
  CursorMemory memory;
  // A set of KeptName: set where an end tag of one name of a pair (b and
  // strong, i and em, s and strike) meets an open element of the other
  // name as the nearer of the pair (<b>x</strong>, <strong><b>x</strong>):
  // once both have one name, that end tag would close the other element.
  unsigned char names_kept = 0;
  // The opening quotes of the double-quoted values that the quote pass
  // unquotes (StripAttributeQuotes.cpp, conventions 1 to 5), in order,
  // found as the tags are read: positions in the text the outline was built
  // from, so only while `fresh`. The first pass to move the spans clears it.
  PositionList plain_quotes;
  bool fresh = true;
  // Whether some <p> start tag names "align", in any letter case: only then
  // can the centred paragraph calls find a tag to convert, since no pass
  // adds a letter.
  bool aligned_paragraphs = false;
  // Only when asked for (the extras): the "&" bytes of the text that the
  // tokenizer reads in its data state, where a character reference is
  // decoded: between tags, comments and the like, in HTML, SVG and MathML,
  // not inside an element whose content is text (script, style, title,
  // textarea, ...). Each as [at, at + 1), in order. Such text ends where a
  // tag (or a comment, ...) begins, at a "<", which no reference holds.
  std::vector<std::pair<std::int64_t, std::int64_t>> text_ampersands;
  // Only when asked for, too: the HTML start tags of script, style, link,
  // form and meta, whole, as [begin, end) in order: the tags whose
  // attributes the extras may rewrite.
  std::vector<std::pair<std::int64_t, std::int64_t>> attribute_tags;
  // And the end tags that the browser reads the same without
  // (OptionalTags.h), as [begin, end) in order.
  std::vector<std::pair<std::int64_t, std::int64_t>> optional_end_tags;
  // And what the Tidy extra removes, as [begin, end) in order: bytes inside
  // tags (TagTidying.h), and all but the first byte of each run of
  // whitespace in text, outside pre and listing and outside SVG and MathML.
  std::vector<std::pair<std::int64_t, std::int64_t>> tidy;
  // For each of those, whether it goes only with the one before it (the
  // closing quote of a value whose opening quote goes).
  std::vector<bool> tidy_with_previous;
};

// Tokenizes `text` and lists its spans, with room for the cursors of every
// pass; `for_extras`, also Outline::text_ampersands, attribute_tags,
// optional_end_tags and tidy.
// Throws std::bad_alloc.
Outline BuildOutline(std::string_view text, bool for_extras = false);

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_OUTLINE_H_
