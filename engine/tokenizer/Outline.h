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
//               or "</>"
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
//
// Conventions:
//  1. Spans are found in one forward scan; tags are read by TagScanner, so
//     a "<" or "-->" inside a quoted value ends nothing.
//  2. Whether the content of <style>, <script>, <title>... is text depends
//     on where the tag stands: inside <svg> and <math> it is markup. The
//     scan keeps the few open foreign elements and leaves foreign content
//     where the standard does (the tags listed in 13.2.6.5, </br>, </p>, and
//     </svg> or </math>); HTML integration points (foreignObject, desc,
//     title; mi, mo, mn, ms, mtext, annotation-xml for HTML) read HTML again.
//  3. Where the reading is ambiguous (a "<![CDATA[" inside an integration
//     point), the span runs to the later of the two ends; if markup could
//     begin between them, to the end of the text.
//  4. A pass never changes how the text around a span is tokenized (it
//     edits whitespace in text and between attributes, quotes a value keeps
//     its meaning without, and names that tokenize alike), so the spans of
//     its output are the spans of its input, moved: OutlineCursor moves
//     them as the pass compacts the text.

#ifndef VELMAR_ENGINE_TOKENIZER_OUTLINE_H_
#define VELMAR_ENGINE_TOKENIZER_OUTLINE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar {

struct Span {
  enum Kind : unsigned char { kMarkup, kText, kElement, kFalseTagStart };
  // What a span of kind kElement is, for the passes that leave it whole.
  enum Element : unsigned char {
    kNone = 0,
    kWhitespaceShows = 1,  // pre (and names that begin so), listing, textarea, xmp, plaintext
    kScript = 2,           // script (and names that begin so)
    kTextContent = 4,      // title, textarea, style, xmp, iframe, noembed, noframes,
                           // noscript, script, plaintext: the quote pass leaves them whole
  };

  std::int64_t begin = 0;
  std::int64_t end = 0;  // one past the last byte; the text's end when it never ends
  Kind kind = kMarkup;
  unsigned char element = kNone;  // kElement: a set of Element flags
  // kText and kElement of a real script: a JavaScript script without a
  // backquote, whose runs of line breaks may collapse.
  bool collapsible = false;
  // kMarkup: a comment that begins "<!--webbot" and ends: a FrontPage
  // webbot comment.
  bool webbot = false;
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
};

struct Outline {
  std::vector<Span> spans;  // in order of `begin`; elements enclose the spans in them
  CursorMemory memory;
};

// Tokenizes `text` and lists its spans, with room for the cursors of every
// pass. Throws std::bad_alloc.
Outline BuildOutline(std::string_view text);

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_OUTLINE_H_
