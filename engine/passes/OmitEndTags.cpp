// The EndTags extra: removes the end tags that a browser's tree builder
// reads the same without.
//
// Invariants:
//  1. Only the end tags the tokenizer lists (Outline::optional_end_tags,
//     OptionalTags.h), whole; nothing else moves but closes up.
//  2. The frame of RemoveRanges.h: one forward copy, and the first 1,024
//     bytes read as the same encoding.
//  3. The last extra: nothing of the outline needs to follow the bytes.

#include "Outline.h"
#include "Passes.h"
#include "RemoveRanges.h"

namespace velmar {

void OmitEndTags(WorkingState& state, const Outline& outline) {
  RemoveRanges(state, outline.optional_end_tags);
}

}  // namespace velmar
