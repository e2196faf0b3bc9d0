// Block edges along the tokenizer's scan; see BlockEdges.h.

#include "BlockEdges.h"

#include <algorithm>

#include "ByteClasses.h"

namespace velmar {
namespace {

constexpr unsigned char kJoins = Span::kJoinsBefore | Span::kJoinsAfter;

// How deep the stack is looked into for an element to close: past it, an
// end tag counts as ignored (a line break kept at most) and an item as not
// open, so that every scan stays linear.
constexpr std::size_t kDeepest = 256;

using enum TagName;

bool OneOf(TagName name, std::initializer_list<TagName> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsHeading(TagName name) { return Has(name, kHeading); }

// The parts of a table, which a browser ignores outside one.
bool IsTablePart(TagName name) { return Has(name, kTablePart); }

}  // namespace

bool BlockEdges::InTableText() const { return !stack_.empty() && stack_.back().table_text; }

bool BlockEdges::InTableMode() const {
  return !stack_.empty() && (stack_.back().table_text || stack_.back().fostered);
}

void BlockEdges::Foster(bool element) {
  if (stack_.empty() || stack_.back().nearest_table == kNone) return;
  Entry& table = stack_[stack_.back().nearest_table];
  if (table.ref != kNone) spans_[table.ref].sides |= Span::kJoinsBefore;
  table.moved_element = table.moved_element || element;
  fostered_[table.table] |= kMoved;
}

std::size_t BlockEdges::NearestTable() const {
  if (stack_.empty() || stack_.back().nearest_table == kNone) return kNone;
  return stack_[stack_.back().nearest_table].table;
}

bool BlockEdges::SurelyTableText() const {
  return InTableText() && !stack_[stack_.back().nearest_table].moved_element;
}

void BlockEdges::Text(std::string_view text) {
  if (!prologue_ && !InTableText() && closings_.empty()) return;
  const bool words =
      std::any_of(text.begin(), text.end(), [](char c) { return !IsHtmlWhitespace(c); });
  if (!words) return;
  words_since_token_ = true;
  begun_ = true;
  prologue_ = false;
  closings_.clear();
  if (InTableText()) Foster(false);
}

void BlockEdges::Push(TagName name, std::size_t ref) {
  const std::size_t below = stack_.empty() ? kNone : stack_.back().nearest_table;
  const bool fostered = InTableMode() && !IsTablePart(name) && name != kTable;
  stack_.push_back({name, ref});
  Entry& entry = stack_.back();
  entry.serial = ++pushes_;
  entry.table_text = Has(name, kHoldsTableText);
  entry.fostered = fostered;
  entry.nearest_table = below;
  if (name == kTable) {
    ++tables_;
    entry.table = fostered_.size();
    entry.first_deferred = deferred_.size();
    entry.nearest_table = stack_.size() - 1;
    fostered_.push_back(0);
  }
  if (name == kSelect) ++selects_;
  if (name == kTemplate) ++templates_;
}

void BlockEdges::PopTo(std::size_t k) {
  while (stack_.size() > k) {
    const Entry& top = stack_.back();
    if (top.name == kTable) {
      --tables_;
      fostered_[top.table] |= kShut;
      SettleSince(top.first_deferred);
    }
    if (top.name == kSelect) --selects_;
    if (top.name == kTemplate) --templates_;
    if ((top.name == kSvg || top.name == kMath) && top.ref != kNone) {
      foreign_limit_ = std::min(foreign_limit_, top.ref);
    }
    stack_.pop_back();
  }
}

void BlockEdges::PopUntilTop(std::initializer_list<TagName> names) {
  std::size_t k = stack_.size();
  while (k > 0 && !OneOf(stack_[k - 1].name, names)) --k;
  if (k > 0) PopTo(k);
}

std::size_t BlockEdges::Find(TagName name) {
  const bool table_scope = name == kTable || IsTablePart(name);
  // The end tags the tree builder has no rule of their own for close only
  // the current node, or one with nothing but such elements above it.
  const bool current_only = OneOf(name, {kOption, kOptgroup, kLegend});
  const std::size_t floor = stack_.size() > kDeepest ? stack_.size() - kDeepest : 0;
  for (std::size_t k = stack_.size(); k-- > floor;) {
    const TagName open = stack_[k].name;
    if (open == name || (IsHeading(name) && IsHeading(open))) return k;
    if (current_only && !OneOf(open, {kOption, kOptgroup, kLegend})) return kNone;
    if (open == kSvg || open == kMath) {
      const std::size_t depth = stack_[k].ref;
      const bool island = std::any_of(
          foreign_.begin() + static_cast<std::ptrdiff_t>(std::min(depth, foreign_.size())),
          foreign_.end(), [](const auto& f) { return f.island; });
      // An integration point bounds every scope but a table's.
      if (island && !table_scope) return kNone;
      continue;
    }
    if (table_scope) {
      if (OneOf(open, {kTable, kTemplate})) return kNone;
    } else if (Has(open, kScopeBound) || (name == kLi && OneOf(open, {kOl, kUl}))) {
      return kNone;
    }
  }
  if (floor > 0) lost_ = true;  // what lies deeper is not looked at
  return kNone;
}

// Opens what a start tag opens and closes what it closes; the sides of a
// tag the tree builder ignores.
unsigned char BlockEdges::Place(TagName name) {
  if (selects_ > 0) {
    // Inside a select a browser drops the tags of other elements. (Another
    // <select>, a table's part in a table, <input> or <textarea> end it; it
    // is held open all the same, where every tag joins.)
    return kJoins;
  }
  if (templates_ > 0) {
    if (name == kTemplate) Push(name);
    return kJoins;
  }
  if (OneOf(name, {kHtml, kHead, kBody, kFrameset, kFrame})) return prologue_ ? 0 : kJoins;
  if (IsTablePart(name)) {
    if (tables_ == 0) return kJoins;
    // A cell outside a row opens one, and a row outside a body a body:
    // their end tags then close the cell too.
    if (name == kTd || name == kTh) {
      PopUntilTop({kTr, kTbody, kThead, kTfoot, kTable});
      if (!stack_.empty() && stack_.back().name == kTable) Push(kTbody);
      if (!stack_.empty() && stack_.back().name != kTr) Push(kTr);
    } else if (name == kTr) {
      PopUntilTop({kTbody, kThead, kTfoot, kTable});
      if (!stack_.empty() && stack_.back().name == kTable) Push(kTbody);
    } else if (name == kCol) {
      PopUntilTop({kColgroup, kTable});
      return 0;  // a void element
    } else {
      PopUntilTop({kTable});
    }
    Push(name);
    return 0;
  }
  if (name == kTable) {
    // Where tags are read by a table's rules, a <table> ends that table
    // first.
    if (InTableMode()) {
      PopUntilTop({kTable});
      PopTo(stack_.size() - 1);
    }
    Push(name);
    return 0;
  }
  if (name == kForm) {
    if (form_) return kJoins;
    form_ = true;
    if (InTableText()) return 0;  // put in the table and closed at once
  } else if (name == kLi || name == kDd || name == kDt) {
    // An open item of the same list closes, unless another block lies
    // between (the "special" elements, but address, div and p; legend,
    // option and optgroup are no special elements).
    const std::size_t floor = stack_.size() > kDeepest ? stack_.size() - kDeepest : 0;
    for (std::size_t k = stack_.size();;) {
      if (k-- == floor) {
        if (floor > 0) lost_ = true;
        break;
      }
      const TagName open = stack_[k].name;
      if (name == kLi ? open == kLi : (open == kDd || open == kDt)) {
        PopTo(k);
        break;
      }
      if (!OneOf(open, {kAddress, kDiv, kP, kLegend, kOption, kOptgroup})) break;
    }
  } else if (name == kOption || name == kOptgroup) {
    if (!stack_.empty() && stack_.back().name == kOption) PopTo(stack_.size() - 1);
    if (name == kOptgroup && !stack_.empty() && stack_.back().name == kOptgroup) {
      PopTo(stack_.size() - 1);
    }
  } else if (IsHeading(name)) {
    if (!stack_.empty() && IsHeading(stack_.back().name)) PopTo(stack_.size() - 1);
  }
  if (OneOf(name, {kP, kBr, kHr})) return 0;  // </p> and </br> are edges wherever they stand
  if (Has(name, kBlock | kBoundOrSelect)) Push(name);
  return 0;
}

unsigned char BlockEdges::StartTag(TagName name) {
  foreign_limit_ = kNone;
  begun_ = true;
  closings_.clear();
  closes_page_ = false;
  pending_ = {kNone, kNone, 0, kNone, 0};
  const bool table_text_before = InTableText();
  const bool surely_before = SurelyTableText() && !words_since_token_;
  words_since_token_ = false;
  const std::size_t left_table = NearestTable();
  if (table_text_before && !Has(name, kStaysInTable)) Foster(true);
  // A table's part after what the table moved out goes into the table, and
  // what comes after it may be moved out beside what came before.
  const bool after_moved =
      Has(name, kTablePart) && tables_ > 0 && !stack_.empty() && stack_.back().fostered;
  // Most tags are inline ones, which the stack does not hold.
  const bool block = Has(name, kBlock);
  unsigned char sides = block || Has(name, kBoundOrSelect) ? Place(name) : 0;
  if (after_moved) sides |= Span::kJoinsBefore;
  if (prologue_ && !Has(name, kBelongsInHead)) prologue_ = false;
  if (!block) return 0;
  return TableTextSides(sides, table_text_before ? left_table : kNone, surely_before);
}

unsigned char BlockEdges::EndTag(TagName name) {
  foreign_limit_ = kNone;
  closed_ = false;
  begun_ = true;
  closes_page_ = name == kBody || name == kHtml;
  if (!closes_page_) closings_.clear();
  pending_ = {kNone, kNone, 0, kNone, 0};
  const bool words_before = words_since_token_;
  words_since_token_ = false;
  if (!Has(name, kBlock | kBoundOrSelect)) return 0;
  const bool table_text_before = InTableText();
  const bool surely_before = SurelyTableText() && !words_before;
  const std::size_t left_table = NearestTable();
  unsigned char sides = 0;
  if ((selects_ > 0 && name != kSelect) || (templates_ > 0 && name != kTemplate)) {
    sides = kJoins;
  } else if (name == kP || name == kBr) {
    sides = 0;
  } else if (OneOf(name, {kHtml, kHead, kBody, kFrameset})) {
    sides = prologue_ ? 0 : kJoins;
  } else if (name == kForm) {
    // Only the form leaves the stack; what is open inside it stays open.
    form_ = false;
    const std::size_t k = Find(name);
    if (k != kNone) {
      stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(k));
      for (std::size_t j = k; j < stack_.size(); ++j) {
        const std::size_t below = j == 0 ? kNone : stack_[j - 1].nearest_table;
        stack_[j].nearest_table = stack_[j].name == kTable ? j : below;
      }
    }
    sides = kJoins;
  } else if (OneOf(name, {kHr, kCol, kFrame})) {
    sides = kJoins;
  } else if (const std::size_t k = Find(name); k != kNone) {
    PopTo(k);
    closed_ = true;
  } else {
    sides = kJoins;
  }
  if (!Has(name, kBlock)) return 0;
  return TableTextSides(sides, table_text_before ? left_table : kNone, surely_before);
}

unsigned char BlockEdges::TableTextSides(unsigned char sides, std::size_t left_table,
                                         bool surely_before) {
  pending_ = {kNone, kNone, 0, kNone, 0};
  if (left_table != kNone) {
    pending_.left_table = left_table;
    pending_.left = static_cast<unsigned char>((Span::kJoinsBefore & ~sides) |
                                               (surely_before ? Span::kTableTextBefore : 0));
    sides |= pending_.left;
  }
  if (InTableText()) {
    pending_.right_table = NearestTable();
    pending_.right = static_cast<unsigned char>((Span::kJoinsAfter & ~sides) |
                                                (SurelyTableText() ? Span::kTableTextAfter : 0));
    sides |= pending_.right;
  }
  return sides;
}

void BlockEdges::TableTag(std::size_t span) {
  if (!stack_.empty() && stack_.back().name == kTable) stack_.back().ref = span;
}

bool BlockEdges::DeferTag(std::size_t begin, std::size_t end, unsigned char sides,
                          unsigned char own) {
  if (closes_page_ || (pending_.left_table == kNone && pending_.right_table == kNone)) return false;
  DeferredTag tag{static_cast<std::int64_t>(begin),
                  static_cast<std::int64_t>(end),
                  pending_.left_table,
                  pending_.right_table,
                  sides,
                  static_cast<unsigned char>(pending_.left & ~own),
                  static_cast<unsigned char>(pending_.right & ~own)};
  if ((sides & ~(tag.left | tag.right)) != 0) return false;
  // A </table> faces the text of the table it has just closed.
  if (!Settle(tag)) {
    deferred_.push_back(tag);
  } else {
    Keep(tag);
  }
  return true;
}

bool BlockEdges::Settle(DeferredTag& tag) const {
  if (tag.left_table != kNone && (fostered_[tag.left_table] & kShut) != 0) {
    if ((fostered_[tag.left_table] & kMoved) == 0) tag.sides &= ~tag.left;
    tag.left_table = kNone;
  }
  if (tag.right_table != kNone && (fostered_[tag.right_table] & kShut) != 0) {
    if ((fostered_[tag.right_table] & kMoved) == 0) tag.sides &= ~tag.right;
    tag.right_table = kNone;
  }
  return tag.left_table == kNone && tag.right_table == kNone;
}

void BlockEdges::Keep(const DeferredTag& tag) {
  if (tag.sides == 0) return;
  Span span;
  span.kind = Span::kTag;
  span.begin = tag.begin;
  span.end = tag.end;
  span.sides = tag.sides;
  kept_.push_back(span);
}

void BlockEdges::SettleSince(std::size_t first) {
  std::size_t kept = first;
  for (std::size_t k = first; k < deferred_.size(); ++k) {
    DeferredTag tag = deferred_[k];
    if (!Settle(tag)) {
      deferred_[kept++] = tag;
    } else {
      Keep(tag);
    }
  }
  deferred_.resize(kept);
}

void BlockEdges::TagSpan(std::size_t span, unsigned char own) {
  if (span != kNone) {
    if (closes_page_) closings_.push_back(span);
    if (pending_.left_table != kNone || pending_.right_table != kNone) {
      TableSides sides = pending_;
      sides.span = span;
      sides.left = static_cast<unsigned char>(sides.left & ~own);
      sides.right = static_cast<unsigned char>(sides.right & ~own);
      table_sides_.push_back(sides);
    }
  }
  closes_page_ = false;
  pending_ = {kNone, kNone, 0, kNone, 0};
}

void BlockEdges::Finish() {
  for (const std::size_t span : closings_) spans_[span].sides = 0;
  for (const TableSides& tag : table_sides_) {
    unsigned char& sides = spans_[tag.span].sides;
    if (tag.left_table != kNone && (fostered_[tag.left_table] & kMoved) == 0) sides &= ~tag.left;
    if (tag.right_table != kNone && (fostered_[tag.right_table] & kMoved) == 0) {
      sides &= ~tag.right;
    }
  }
  // The tables still open at the end settle as closed there.
  for (char& table : fostered_) table |= kShut;
  SettleSince(0);
  if (kept_.empty()) return;
  // Into the spans, after those that begin where a kept tag does (the
  // element span a tag opens comes before the tag's).
  std::sort(kept_.begin(), kept_.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  std::vector<Span> merged;
  merged.reserve(spans_.size() + kept_.size());
  std::size_t next = 0;
  for (const Span& span : spans_) {
    while (next < kept_.size() && kept_[next].begin < span.begin) merged.push_back(kept_[next++]);
    merged.push_back(span);
  }
  merged.insert(merged.end(), kept_.begin() + static_cast<std::ptrdiff_t>(next), kept_.end());
  spans_.swap(merged);
  kept_.clear();
}

void BlockEdges::ForeignRoot(std::size_t depth) { Push(foreign_[depth].svg ? kSvg : kMath, depth); }

void BlockEdges::ForeignClosed(std::size_t depth) {
  for (std::size_t k = 0; k < stack_.size(); ++k) {
    const Entry& entry = stack_[k];
    if ((entry.name == kSvg || entry.name == kMath) && entry.ref != kNone && entry.ref >= depth) {
      PopTo(k);
      return;
    }
  }
}

}  // namespace velmar
