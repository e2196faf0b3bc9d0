// A pass's view of the outline: which spans it leaves whole, where no tag
// begins, and the spans' new places once it has compacted the text.
//
// Conventions:
//  1. Every pass leaves markup spans whole; a pass that removes webbot
//     comments removes one it meets at its beginning (WebbotEnd). What else
//     it leaves whole is its Profile.
//  2. Whole spans that overlap are left whole together: the pass keeps to
//     the furthest end of those that have begun.
//  3. Queries take positions in the pass's input; the pass reads its input
//     ahead of its output only, so the outline still describes every byte
//     it has not yet passed.
//  4. As the pass compacts the text (InPlaceText), each span boundary it
//     has passed gets its place in the output: a kept byte at input b lands
//     at write + (b - kept), and a dropped one where the next kept byte
//     lands. Settle() is told before any byte moves; the places are written
//     into the outline by Commit(), once the pass is over, so that every
//     query meanwhile sees input positions.

#ifndef VELMAR_ENGINE_TOKENIZER_OUTLINECURSOR_H_
#define VELMAR_ENGINE_TOKENIZER_OUTLINECURSOR_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "Outline.h"

namespace velmar {

// What a pass leaves whole besides markup.
struct Profile {
  unsigned char elements = Span::kNone;  // elements with any of these flags
  bool scripts_but_collapsible = false;  // script elements, unless collapsible
  bool text_content = false;             // the text content of every element
  bool webbots_too = true;               // false: webbot comments are removed
  bool values = false;                   // the quoted values the outline lists
};

class OutlineCursor {
 public:
  OutlineCursor(Outline& outline, const Profile& profile);

  // Where the next span to leave whole begins, at or after `from`; or
  // `limit` when none begins before it.
  std::size_t NextWhole(std::size_t from, std::size_t limit);
  // One past the spans to leave whole that begin at `at` (convention 2), or
  // `at` when none does.
  std::size_t WholeEnd(std::size_t at);
  // One past the webbot comment that begins at `at`, for a pass that
  // removes them; 0 when none begins there.
  std::size_t WebbotEnd(std::size_t at) const;

  // Whether `at` lies in the text content of an element: no tag begins or
  // ends there, whatever its bytes.
  bool InTextContent(std::size_t at) const;
  // Whether a tag may begin at `at`, as far as the outline knows: not in
  // markup, text content or another tag.
  bool MayBeginTag(std::size_t at) const;
  // Whether a "<" at `at` is text whatever follows it: in text content, or
  // inside another tag. (A doctype, which is markup, is no tag but a block
  // edge all the same.)
  bool BeginsNothing(std::size_t at) const;
  // Whether `at` lies in markup (a comment, a doctype, ...).
  bool InMarkup(std::size_t at) const;
  // What the outline says of the sides of the tag that `at` lies in (a set
  // of Span::Sides): 0 for a tag that is what its name says, or no tag.
  unsigned char TagSidesAt(std::size_t at) const;
  // The tag span `at` lies in, or none: every doctype has one, so markup
  // without one is a comment.
  const Span* TagAt(std::size_t at) const;

  // Convention 4: every boundary before `through` gets its place: one
  // before `read` at `write + (b - kept)`, one at or after it (in bytes
  // being dropped) at `write + (read - kept)`.
  // Inline: most calls come before the next boundary, and cost a compare.
  void Settle(std::size_t kept, std::size_t read, std::size_t write, std::size_t through) {
    if (static_cast<std::int64_t>(through) > next_due_) SettleTo(through, kept, read, write);
  }
  // Writes the places Settle found into the outline, for the next pass.
  void Commit();

 private:
  bool Whole(const Span& span) const;
  void SettleTo(std::size_t to, std::size_t kept, std::size_t read, std::size_t write);
  std::int64_t NextDue() const;

  std::vector<Span>& spans_;
  Outline& outline_;
  Profile profile_;
  std::size_t next_whole_ = 0;  // spans before this index begin before the last NextWhole
  // Settling: spans before next_begin_ have their begin settled; pending_
  // holds the indexes of those whose end is not, the smallest end last;
  // places_ the output places found. All of it lives in the outline's
  // CursorMemory, made with the outline, so that no pass allocates.
  std::size_t next_begin_ = 0;
  // The first boundary not yet settled (a begin at next_begin_ or the
  // smallest pending end); Settle has nothing to do up to it.
  std::int64_t next_due_ = 0;
  std::vector<std::size_t>& pending_;
  std::vector<std::pair<std::int64_t, std::int64_t>>& places_;
  // For InTextContent and MayBeginTag, by binary search: [begin, end) in
  // the input, in order.
  std::vector<std::pair<std::int64_t, std::int64_t>>& text_;
  std::vector<std::pair<std::int64_t, std::int64_t>>& markup_;
  std::vector<std::pair<std::int64_t, std::int64_t>>& webbots_;
  std::vector<std::int64_t>& false_tags_;
  std::vector<Span>& tags_;
  // Where in each the last question was answered (FirstEndingAfter).
  mutable std::size_t text_hint_ = 0;
  mutable std::size_t markup_hint_ = 0;
  mutable std::size_t false_tag_hint_ = 0;
  mutable std::size_t tag_hint_ = 0;
};

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_OUTLINECURSOR_H_
