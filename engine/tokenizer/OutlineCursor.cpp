/*
 * Moves an outline's spans from the positions of a pass's input to those of its output while the
 * pass compacts the text in one forward run. The constructor sorts the spans by kind into the
 * reusable lists of CursorMemory, each in order of position. The queries about input positions
 * each keep a hint, so forward-moving questions cost little. SettleTo records where each span
 * boundary before a position lands, and Commit writes those places back into the spans. Every span
 * must be settled before Commit, or it commits as [0, 0).
 */
#include "OutlineCursor.h"

#include <algorithm>
#include <cstdint>

namespace velmar {
namespace {

// The index of the first of `items` (in order, not overlapping) that ends
// after `at`, found from `hint`, the answer to the last question: a pass
// asks about positions that mostly move forward, which costs O(1) in
// amortized time; a position behind the last is found by binary search.
template <typename Item, typename EndOf>
std::size_t FirstEndingAfter(const std::vector<Item>& items, std::int64_t at, std::size_t& hint,
                             EndOf end_of) {
  // The hint is searched afresh only when it is out of range or when the item before it already
  // ends after `at`, meaning the position went backward.
  if (hint > items.size() || (hint > 0 && end_of(items[hint - 1]) > at)) {
    hint = static_cast<std::size_t>(
        std::upper_bound(items.begin(), items.end(), at,
                         [&](std::int64_t p, const Item& item) { return p < end_of(item); }) -
        items.begin());
  }
  while (hint < items.size() && end_of(items[hint]) <= at) ++hint;
  return hint;
}

// Whether `at` lies in one of `ranges` ([begin, end) pairs).
bool InOne(const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges, std::int64_t at,
           std::size_t& hint) {
  const std::size_t k =
      FirstEndingAfter(ranges, at, hint, [](const auto& range) { return range.second; });
  return k < ranges.size() && ranges[k].first <= at;
}

// Whether `at` is one of `points`.
bool IsOne(const std::vector<std::int64_t>& points, std::int64_t at, std::size_t& hint) {
  // A point p counts as ending at p + 1, so the first one found is the first p >= at. For points
  // 3, 7 and at = 7, that is 7, which then matches.
  const std::size_t k = FirstEndingAfter(points, at, hint, [](std::int64_t p) { return p + 1; });
  return k < points.size() && points[k] == at;
}

}  // namespace

OutlineCursor::OutlineCursor(Outline& outline, const Profile& profile)
    : spans_(outline.spans),
      outline_(outline),
      profile_(profile),
      pending_(outline.memory.pending),
      places_(outline.memory.places),
      text_(outline.memory.text),
      markup_(outline.memory.markup),
      webbots_(outline.memory.webbots),
      false_tags_(outline.memory.false_tags),
      tags_(outline.memory.tags) {
  pending_.clear();
  // One [begin, end) place per span, filled in by SettleTo. The vector is reused, so nothing is
  // allocated once it has grown.
  places_.assign(spans_.size(), {0, 0});
  text_.clear();
  markup_.clear();
  webbots_.clear();
  false_tags_.clear();
  tags_.clear();
  next_due_ = NextDue();
  for (const Span& span : spans_) {
    if (span.kind == Span::kText) text_.emplace_back(span.begin, span.end);
    if (span.kind == Span::kMarkup) markup_.emplace_back(span.begin, span.end);
    if (span.kind == Span::kMarkup && span.webbot) webbots_.emplace_back(span.begin, span.end);
    if (span.kind == Span::kFalseTagStart) false_tags_.push_back(span.begin);
    if (span.kind == Span::kTag) tags_.push_back(span);
  }
}

bool OutlineCursor::Whole(const Span& span) const {
  if (span.begin == span.end) return false;  // nothing to leave whole
  switch (span.kind) {
    case Span::kMarkup:
      return true;
    case Span::kText:
      return profile_.text_content;
    case Span::kElement:
      // An element span is left whole when one of its flags is in the profile. Failing that, a
      // script is still left whole when the profile keeps every script but a collapsible one.
      if ((span.element & profile_.elements) != 0) return true;
      return profile_.scripts_but_collapsible && (span.element & Span::kScript) != 0 &&
             !span.collapsible;
    case Span::kValue:
      return profile_.values;
    case Span::kFalseTagStart:
    case Span::kTag:
      return false;
  }
  return false;
}

std::size_t OutlineCursor::NextWhole(std::size_t from, std::size_t limit) {
  const auto at = static_cast<std::int64_t>(from);
  // next_whole_ only advances, so `from` must not move backward between calls.
  while (next_whole_ < spans_.size() &&
         (spans_[next_whole_].begin < at || !Whole(spans_[next_whole_]))) {
    ++next_whole_;
  }
  if (next_whole_ == spans_.size()) return limit;
  return std::min(limit, static_cast<std::size_t>(spans_[next_whole_].begin));
}

std::size_t OutlineCursor::WholeEnd(std::size_t at) {
  auto end = static_cast<std::int64_t>(at) + 1;  // the span that begins at `at` is not empty
  // Spans that begin inside the ones left whole are left whole with them.
  for (std::size_t k = next_whole_; k < spans_.size() && spans_[k].begin < end; ++k) {
    if (spans_[k].begin >= static_cast<std::int64_t>(at) && Whole(spans_[k])) {
      end = std::max(end, spans_[k].end);
    }
  }
  return static_cast<std::size_t>(std::max(end, static_cast<std::int64_t>(at)));
}

std::size_t OutlineCursor::WebbotEnd(std::size_t at) const {
  // Zero means no webbot comment ends here. A comment's end lies after its begin, so zero never
  // stands for a real end.
  if (profile_.webbots_too) return 0;
  const auto p = static_cast<std::int64_t>(at);
  // One removed already, with nothing left, may begin where the next does.
  for (auto found =
           std::lower_bound(webbots_.begin(), webbots_.end(), p,
                            [](const auto&range, std::int64_t q) { return range.first < q; });
       found != webbots_.end() && found->first == p; ++found) {
    if (found->second > p) return static_cast<std::size_t>(found->second);
  }
  return 0;
}

bool OutlineCursor::InTextContent(std::size_t at) const {
  return InOne(text_, static_cast<std::int64_t>(at), text_hint_);
}

bool OutlineCursor::MayBeginTag(std::size_t at) const {
  const auto p = static_cast<std::int64_t>(at);
  return !InOne(text_, p, text_hint_) && !InOne(markup_, p, markup_hint_) &&
         !IsOne(false_tags_, p, false_tag_hint_);
}

bool OutlineCursor::BeginsNothing(std::size_t at) const {
  const auto p = static_cast<std::int64_t>(at);
  return InOne(text_, p, text_hint_) || IsOne(false_tags_, p, false_tag_hint_);
}

bool OutlineCursor::InMarkup(std::size_t at) const {
  return InOne(markup_, static_cast<std::int64_t>(at), markup_hint_);
}

const Span* OutlineCursor::TagAt(std::size_t at) const {
  const auto p = static_cast<std::int64_t>(at);
  const std::size_t k =
      FirstEndingAfter(tags_, p, tag_hint_, [](const Span& tag) { return tag.end; });
  return k < tags_.size() && tags_[k].begin <= p ? &tags_[k] : nullptr;
}

unsigned char OutlineCursor::TagSidesAt(std::size_t at) const {
  const Span* tag = TagAt(at);
  return tag == nullptr ? 0 : tag->sides;
}

void OutlineCursor::SettleTo(std::size_t to, std::size_t kept, std::size_t read,
                             std::size_t write) {
  // place maps a boundary b to write + (min(b, read) - kept). With kept 10, read 15 and write 4, b
  // = 12 lands at 6. b = 20 is clamped to 15 and lands at 9, just after the bytes copied so far.
  const auto limit = static_cast<std::int64_t>(to) - 1;  // boundaries before `to`
  auto place = [&](std::int64_t boundary) {
    const std::int64_t from = std::min(boundary, static_cast<std::int64_t>(read));
    return static_cast<std::int64_t>(write) + (from - static_cast<std::int64_t>(kept));
  };
  while (true) {
    const bool begin_due = next_begin_ < spans_.size() && spans_[next_begin_].begin <= limit;
    // pending_ holds the spans that have begun and not yet ended. Because it is kept in order of
    // end with the smallest last, the earliest end is always at the back.
    const bool end_due = !pending_.empty() && spans_[pending_.back()].end <= limit;
    if (!begin_due && !end_due) {
      next_due_ = NextDue();
      return;
    }
    // At a tie the end is settled before the begin. A span that ends where the next begins then
    // leaves pending_ before the new one is inserted, though both get the same place.
    if (end_due && (!begin_due || spans_[pending_.back()].end <= spans_[next_begin_].begin)) {
      places_[pending_.back()].second = place(spans_[pending_.back()].end);
      pending_.pop_back();
      continue;
    }
    const std::size_t k = next_begin_++;
    places_[k].first = place(spans_[k].begin);
    // Kept in order of end, the smallest last.
    const auto at =
        std::upper_bound(pending_.begin(), pending_.end(), spans_[k].end,
                         [&](std::int64_t end, std::size_t j) { return end > spans_[j].end; });
    pending_.insert(at, k);
  }
}

std::int64_t OutlineCursor::NextDue() const {
  // INT64_MAX once no boundary is left to settle. The result is kept as next_due_.
  std::int64_t due = INT64_MAX;
  if (next_begin_ < spans_.size()) due = spans_[next_begin_].begin;
  if (!pending_.empty()) due = std::min(due, spans_[pending_.back()].end);
  return due;
}

void OutlineCursor::Commit() {
  for (std::size_t k = 0; k < spans_.size(); ++k) {
    spans_[k].begin = places_[k].first;
    spans_[k].end = places_[k].second;
  }
  // The quotes' positions are the old text's (freed without allocating).
  outline_.fresh = false;
  outline_.plain_quotes.release();
  // Webbot comments a pass removed leave nothing to describe.
  std::erase_if(spans_, [](const Span& span) {
    return span.kind == Span::kMarkup && span.webbot && span.begin == span.end;
  });
}

}  // namespace velmar
