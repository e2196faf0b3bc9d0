// What every call that walks through tags shares: what it leaves whole,
// the quoted values of the tags it meets, and the loop that stops at both.
// Internal to the passes; see ReplaceAll.cpp for the conventions.

#ifndef VELMAR_ENGINE_WALKINGSCAN_H_
#define VELMAR_ENGINE_WALKINGSCAN_H_

#include <algorithm>
#include <cassert>
#include <string_view>

#include "ByteClasses.h"
#include "ByteScan.h"
#include "InPlaceText.h"
#include "Outline.h"
#include "OutlineCursor.h"
#include "Passes.h"
#include "TagScanner.h"

namespace velmar {

inline constexpr std::size_t kNone = std::string_view::npos;

// What a call leaves whole, from its arguments: markup always; with
// `in_blocks` false the elements whose whitespace shows (pre, listing,
// textarea, xmp, plaintext); with `skip_scripts` scripts, else those whose
// line breaks cannot change a JavaScript value; with `renames_tags` the text
// content of every element, where no tag is, and that is all it leaves of
// scripts: an element named "script..." holds tags, which the renames of
// the other tags must meet; webbot comments unless the call removes them;
// the quoted values the outline lists, when those are all the values that
// matter to the call (ValuesListed).
inline bool ValuesListed(char first_of_search);

inline Profile CallProfile(bool in_blocks, bool skip_scripts, bool renames_tags,
                           bool removes_webbots, char first_of_search) {
  Profile profile;
  profile.values = ValuesListed(first_of_search);
  if (!in_blocks) profile.elements |= Span::kWhitespaceShows;
  if (skip_scripts && !renames_tags) profile.elements |= Span::kScript;
  profile.scripts_but_collapsible = !skip_scripts;
  profile.text_content = renames_tags;
  profile.webbots_too = !removes_webbots;
  return profile;
}

// The outline a pass works with: the Compress call's, kept up to date from
// pass to pass, or one made for this pass alone.
class PassOutline {
 public:
  explicit PassOutline(WorkingState& state)
      : outline_(state.outline != nullptr ? state.outline : &own_) {
    if (state.outline == nullptr) own_ = BuildOutline(state.Text());
  }
  Outline& get() { return *outline_; }

 private:
  Outline own_;
  Outline* outline_;
};

// The quoted values of the current tag, read one at a time as the scan
// nears them: the first that does not end before the scan position, and
// the one after it.
class TagValues {
 public:
  explicit TagValues(std::string_view input) : input_(input) {}

  // Makes the tag starting at `at` the current one.
  void Start(std::size_t at) {
    count_ = 0;
    scanner_.Reset(input_, at);
  }

  // Makes the tag starting before `end` the current one, when it is known
  // to end at `end` with no value the scan can land on.
  void StartWithoutValues(std::size_t end) {
    count_ = 0;
    scanner_.ResetWithoutValues(end);
  }

  // Drops the values that end before `read`. Afterwards the tag is over or
  // the scanner has read past `read` (convention 6).
  void PassTo(std::size_t read) {
    while (true) {
      if (count_ > 0 && queue_[0].close >= read) return;
      if (count_ > 0) {
        Pop();
      } else if (!Fetch()) {
        return;
      }
    }
  }

  // The opening quote of the next value that begins at or after `read`, or
  // kNone when the current tag has no more.
  std::size_t Landing(std::size_t read) {
    if (count_ == 0 && scanner_.how() != TagScanner::End::kOpen) return kNone;
    PassTo(read);
    if (count_ > 0 && queue_[0].open >= read) return queue_[0].open;
    if (count_ == 1) Fetch();
    return count_ == 2 ? queue_[1].open : kNone;
  }

  // The value that a ">" at `at` lies in, or null.
  const QuotedValue* Containing(std::size_t at) {
    PassTo(at);
    return count_ > 0 && queue_[0].open < at ? &queue_[0] : nullptr;
  }

  // The value whose opening quote Landing gave as `at`; the scan copies it
  // whole, then pops it.
  const QuotedValue& LandedAt(std::size_t at) {
    PassTo(at);
    assert(count_ > 0 && queue_[0].open == at);
    return queue_[0];
  }
  // The value Containing found.
  const QuotedValue& Front() const { return queue_[0]; }
  void Pop() {
    queue_[0] = queue_[1];
    --count_;
  }

  // Whether `at` (where Landing was last asked, or past it) lies in the
  // current tag.
  bool InTag(std::size_t at) const {
    return scanner_.how() == TagScanner::End::kOpen || at < scanner_.end();
  }
  // One past the current tag, once it is over.
  std::size_t TagEnd() const { return scanner_.end(); }

 private:
  bool Fetch() {
    assert(count_ < 2);
    if (!scanner_.Next(queue_[count_])) return false;
    ++count_;
    return true;
  }

  std::string_view input_;
  TagScanner scanner_;
  QuotedValue queue_[2];
  int count_ = 0;
};

// The first tag start in [from, limit), or `limit`: "<" and a letter where
// the outline lets a tag begin (not in an element's text content).
inline std::size_t NextTagStart(std::string_view text, std::size_t from, std::size_t limit,
                                const OutlineCursor& cursor) {
  for (std::size_t pos = from;; ++pos) {
    pos = FindFirstOf(text.data(), pos, limit, ByteSet::Of('<'));
    if (pos >= limit || (IsTagStart(text, pos) && cursor.MayBeginTag(pos))) return pos;
  }
}

// Where the walking scan lands on quoted values. A value changes what a
// call does only when it holds the first byte of Search (an occurrence can
// only begin inside it), a "<" (a region opening, a tag start) or a ">" (a
// tag that does not end at its first ">"). So only tags holding a quote
// that may open such a value are read; every other value is walked
// through, which changes nothing.
class Landings {
 public:
  Landings(std::string_view input, char first_of_search, const OutlineCursor& cursor)
      : input_(input), values_(input), first_of_search_(first_of_search), cursor_(cursor) {}

  // The opening quote of the next value the scan lands on at or after
  // `read`, before `limit` (a region opening); kNone when there is none.
  std::size_t Next(std::size_t read, std::size_t limit) {
    for (std::size_t from = read;;) {
      if (const std::size_t open = values_.Landing(from); open != kNone) return open;
      // The current tag is over; no tag the scan met is open past it.
      outside_ = std::max({outside_, values_.TagEnd(), read});
      search_ = std::max(search_, outside_);
      std::size_t start = kNone;
      if (const std::size_t quote = NextTriggeringQuote(limit); quote != kNone) {
        start = TagHolding(quote);
        if (start == kNone) {
          outside_ = search_ = quote + 1;  // a quote in text
          continue;
        }
      } else {
        // A tag open at the region opening goes on after the region: it is
        // read now, while none of its bytes has been moved.
        if (limit >= input_.size() || values_.InTag(limit)) return kNone;
        start = TagHolding(limit);
        if (start == kNone) return kNone;
      }
      values_.Start(start);
      from = start;
    }
  }

  // The scan has passed over the region from `opening` to `after`.
  void SkipRegion(std::size_t opening, std::size_t after) {
    if (!values_.InTag(opening)) outside_ = std::max(outside_, after);
    search_ = std::max(search_, after);
  }

  // The value whose opening quote Next gave as `at`; the scan copies it
  // whole, then pops it.
  const QuotedValue& LandedAt(std::size_t at) { return values_.LandedAt(at); }
  void Pop() { values_.Pop(); }

 private:
  // The next quote at or after search_ that may open a value holding a
  // trigger, or one that never closes (its tag then runs to the end).
  std::size_t NextTriggeringQuote(std::size_t limit) {
    const std::size_t end = input_.size();
    while (true) {
      const std::size_t quote = FindFirstOf(input_.data(), search_, limit, ByteSet::Of('"', '\''));
      if (quote >= limit) {
        search_ = std::max(search_, limit);
        return kNone;
      }
      search_ = quote + 1;
      if (!MayOpenValue(input_, quote)) continue;
      // One scan to the closing quote or a trigger before it.
      const char closing = input_[quote];
      const std::size_t stop = FindFirstOf(input_.data(), quote + 1, end,
                                           ByteSet::Of(closing, first_of_search_, '<', '>'));
      if (stop == end || input_[stop] != closing) return quote;
    }
  }

  // The start of the tag open at `at`, or kNone. No tag is open at
  // outside_, and every value between holds no "<" or ">", so each tag
  // there ends at its first ">": after the last ">" before the quote no tag
  // is open, and the first tag start after it opens the tag.
  std::size_t TagHolding(std::size_t at) const {
    std::size_t begin = at;
    while (begin > outside_ && input_[begin - 1] != '>') --begin;
    const std::size_t start = NextTagStart(input_, begin, at, cursor_);
    return start < at ? start : kNone;
  }

  std::string_view input_;
  TagValues values_;
  char first_of_search_;
  const OutlineCursor& cursor_;
  std::size_t outside_ = 0;  // no tag is open here
  std::size_t search_ = 0;   // quotes before this have been looked at
};

// Whether the outline lists every quoted value that matters to a call whose
// Search begins with `first_of_search`: one holding that byte, "<" or ">".
// The outline lists those that hold a line break, a blank, "<" or ">"
// (Outline.h), which covers the calls Compress makes; a call that looks for
// another byte finds its values itself (Landings).
inline bool ValuesListed(char first_of_search) {
  return first_of_search == '\n' || first_of_search == ' ' || first_of_search == '<' ||
         first_of_search == '>';
}

// The walking scan's loop, shared by every call that walks through tags:
// it stops where `next_candidate(limit)` finds a candidate before `limit`,
// at the spans it leaves whole (OutlineCursor) and at quoted values to copy
// whole. At a candidate it calls `handle()`, which changes the text at the
// scan position and returns true, or returns false to keep the byte. No
// change a handler makes alters how the text is tokenized (Outline.h,
// convention 4), so the next whole span is looked for once and kept until
// the scan reaches it or a value covers it.
template <typename NextCandidate, typename Handle>
void WalkThroughTags(InPlaceText& text, OutlineCursor& cursor, char trigger,
                     NextCandidate next_candidate, Handle handle) {
  const std::string_view input = text.Input();
  if (ValuesListed(trigger)) {
    // The values that matter are spans the cursor leaves whole.
    std::size_t opening = cursor.NextWhole(0, input.size());
    while (true) {
      text.KeepTo(next_candidate(opening));
      if (text.AtEnd()) return;
      const std::size_t at = text.read();
      if (at == opening) {
        text.KeepTo(cursor.WholeEnd(at));
        opening = cursor.NextWhole(text.read(), input.size());
        continue;
      }
      if (!handle()) text.KeepTo(at + 1);
    }
  }
  Landings landings(input, trigger, cursor);
  std::size_t opening = cursor.NextWhole(0, input.size());
  std::size_t landing = landings.Next(0, opening);
  while (true) {
    text.KeepTo(next_candidate(std::min(opening, landing)));
    if (text.AtEnd()) return;
    const std::size_t at = text.read();
    if (at == opening) {
      text.KeepTo(cursor.WholeEnd(at));
      landings.SkipRegion(opening, text.read());
      opening = cursor.NextWhole(text.read(), input.size());
      landing = landings.Next(text.read(), opening);
      continue;
    }
    if (at == landing) {
      text.KeepTo(landings.LandedAt(at).close + 1);
      landings.Pop();
      if (opening < text.read()) opening = cursor.NextWhole(text.read(), input.size());
      landing = landings.Next(text.read(), opening);
      continue;
    }
    if (!handle()) text.KeepTo(at + 1);
  }
}

}  // namespace velmar

#endif  // VELMAR_ENGINE_WALKINGSCAN_H_
