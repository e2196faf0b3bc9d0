// StripAttributeQuotes: <a href="x.htm"> becomes <a href=x.htm>.
//
// The pass must never change what a browser reads, so it follows the HTML
// tokenizer (HTML Living Standard, 13.2.5) wherever the two could differ:
//  1. A tag starts at "<" followed by an ASCII letter, or "</" followed by
//     one. Its name runs to whitespace, "/" or ">"; then come attributes. A
//     double quote opens a value only where the tokenizer starts one, right
//     after the "=" that follows an attribute name (whitespace allowed around
//     the "="); the value runs to the next double quote, across ">" too. A
//     single quote there opens a single-quoted value. The tag ends at the
//     first ">" outside quoted values. Any other quote is an ordinary byte.
//  2. A double-quoted value loses its quotes only when the unquoted form
//     tokenizes to the same value (PlainValue.h).
//  3. A tag that holds a single quote anywhere is copied whole.
//  4. Markup (comments, doctypes, CDATA sections, bogus comments) is copied
//     whole, to where the tokenizer ends it; so are the elements whose
//     content is text (script, style, textarea, title, xmp, iframe, noembed,
//     noframes, noscript, plaintext), from the start tag through the end tag,
//     where the HTML tokenizer reads them as such (not in SVG or MathML).
//  5. A value that never ends leaves the rest of the text as it is. Quotes
//     dropped before stay dropped.
//  6. The pass only deletes bytes, so output never catches up with input.
//
// The tokenizer reads every tag already: it lists the values these rules
// unquote as it goes (Outline::plain_quotes), and the pass drops their
// quotes without reading a tag again.

#include "ByteScan.h"
#include "InPlaceText.h"
#include "Outline.h"
#include "OutlineCursor.h"
#include "Passes.h"
#include "WalkingScan.h"

namespace velmar {

void StripAttributeQuotes(WorkingState& state) {
  // An outline that other passes have moved on no longer knows where the
  // values were: read the text again.
  if (state.outline != nullptr && !state.outline->fresh)
    *state.outline = BuildOutline(state.Text());
  PassOutline outline(state);
  OutlineCursor cursor(outline.get(), Profile());
  InPlaceText text(state, &cursor);
  outline.get().plain_quotes.ForEach([&](std::int64_t quote) {
    const auto open = static_cast<std::size_t>(quote);
    const std::size_t close = FindFirstOf(text.data(), open + 1, text.end(), ByteSet::Of('"'));
    text.KeepTo(open);
    text.Drop(1);
    text.KeepTo(close);
    text.Drop(1);
  });
  text.Finish(state);
}

}  // namespace velmar
