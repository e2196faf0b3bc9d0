// The Tidy extra: bytes the tokenizer reads past without a trace, inside
// tags and in runs of whitespace in text.
//
// Invariants:
//  1. Only what the tokenizer lists (Outline::tidy): inside tags, what
//     TagTidying.h says; in text, all but the first byte of a run of
//     whitespace, never in pre or listing (whose whitespace shows) nor in
//     SVG or MathML (where xml:space may keep it), nor in the text of
//     script, style, textarea and the other text elements. A run keeps a
//     byte, so that no two words meet and no tag meets a word.
//  2. The frame of RemoveRanges.h: one forward copy, and the first 1,024
//     bytes read as the same encoding.
//  3. The first extra: afterwards every place of the outline that the
//     others read is moved to where its bytes now lie (RemoveRanges.h).

#include "Outline.h"
#include "Passes.h"
#include "RemoveRanges.h"

namespace velmar {

void TidyMarkup(WorkingState& state, Outline& outline) {
  RemoveListedAndFollow(state, outline, outline.tidy, &outline.tidy_with_previous);
  outline.tidy_with_previous.clear();
}

}  // namespace velmar
