// The EndTags extra: removes the end tags that a browser's tree builder
// reads the same without.
//
// Invariants:
//  1. Only the end tags the tokenizer lists (Outline::optional_end_tags,
//     OptionalTags.h), whole; nothing else moves but closes up.
//  2. The frame of RemoveRanges.h: one forward copy, and the first 1,024
//     bytes read as the same encoding.
//  3. Right after Tidy, before the extras that remove comments or decode
//     references, so that it judges the page as written (an end tag and
//     the tag after it that a comment parts stay), as each extra judges
//     what the one before it left; afterwards every place of the outline
//     that the others read is moved to where its bytes now lie.

#include "Outline.h"
#include "Passes.h"
#include "RemoveRanges.h"

namespace velmar {

void OmitEndTags(WorkingState& state, Outline& outline) {
  RemoveListedAndFollow(state, outline, outline.optional_end_tags);
}

}  // namespace velmar
