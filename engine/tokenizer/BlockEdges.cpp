// Block edges along the tokenizer's scan; see BlockEdges.h.

#include "BlockEdges.h"

#include <algorithm>

#include "ByteClasses.h"
#include "TagBoundaries.h"

namespace velmar {
namespace {

constexpr unsigned char kJoins = Span::kJoinsBefore | Span::kJoinsAfter;

// How deep the stack is looked into for an element to close: past it, an
// end tag counts as ignored (a line break kept at most) and an item as not
// open, so that every scan stays linear.
constexpr std::size_t kDeepest = 256;

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsHeading(std::string_view name) {
  return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

// The parts of a table, which a browser ignores outside one.
bool IsTablePart(std::string_view name) {
  return OneOf(name, {"caption", "colgroup", "col", "tbody", "thead", "tfoot", "tr", "td", "th"});
}

// Where text is a table's own, moved out before the table when it is more
// than whitespace (13.2.6.4.9).
bool HoldsTableText(std::string_view name) {
  return OneOf(name, {"table", "tbody", "thead", "tfoot", "tr", "colgroup"});
}

// Start tags that keep the page's content from beginning (convention 3).
bool BelongsInHead(std::string_view name) {
  return OneOf(name,
               {"html", "head", "title", "meta", "link", "style", "script", "base", "basefont",
                "bgsound", "noscript", "noframes", "template", "frameset", "frame"});
}

// The elements besides the blocks that the stack holds: those that bound a
// scope, and select.
bool IsBoundOrSelect(std::string_view name) {
  return OneOf(name, {"applet", "marquee", "object", "select", "template"});
}

// Start tags a table takes in place; any other is moved out before it.
bool StaysInTable(std::string_view name) {
  return IsTablePart(name) || OneOf(name, {"table", "script", "style", "template", "form"});
}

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
  begun_ = true;
  prologue_ = false;
  closings_.clear();
  if (InTableText()) Foster(false);
}

void BlockEdges::Push(std::string_view name, std::size_t ref) {
  const std::size_t below = stack_.empty() ? kNone : stack_.back().nearest_table;
  const bool fostered = InTableMode() && !IsTablePart(name) && name != "table";
  std::string_view held = BlockElementName(name);
  if (held.empty()) {
    for (std::string_view other :
         {"applet", "marquee", "object", "select", "template", "svg", "math"}) {
      if (name == other) held = other;
    }
  }
  stack_.push_back({held, ref});
  Entry& entry = stack_.back();
  entry.table_text = HoldsTableText(name);
  entry.fostered = fostered;
  entry.nearest_table = below;
  if (name == "table") {
    ++tables_;
    entry.table = fostered_.size();
    entry.first_deferred = deferred_.size();
    entry.nearest_table = stack_.size() - 1;
    fostered_.push_back(0);
  }
  if (name == "select") ++selects_;
  if (name == "template") ++templates_;
}

void BlockEdges::PopTo(std::size_t k) {
  while (stack_.size() > k) {
    const Entry& top = stack_.back();
    if (top.name == "table") {
      --tables_;
      fostered_[top.table] |= kShut;
      SettleSince(top.first_deferred);
    }
    if (top.name == "select") --selects_;
    if (top.name == "template") --templates_;
    if ((top.name == "svg" || top.name == "math") && top.ref != kNone) {
      foreign_limit_ = std::min(foreign_limit_, top.ref);
    }
    stack_.pop_back();
  }
}

void BlockEdges::PopUntilTop(std::initializer_list<std::string_view> names) {
  std::size_t k = stack_.size();
  while (k > 0 && !OneOf(stack_[k - 1].name, names)) --k;
  if (k > 0) PopTo(k);
}

std::size_t BlockEdges::Find(std::string_view name) const {
  const bool table_scope = name == "table" || IsTablePart(name);
  // The end tags the tree builder has no rule of their own for close only
  // the current node, or one with nothing but such elements above it.
  const bool current_only = OneOf(name, {"option", "optgroup", "legend"});
  const std::size_t floor = stack_.size() > kDeepest ? stack_.size() - kDeepest : 0;
  for (std::size_t k = stack_.size(); k-- > floor;) {
    const std::string_view open = stack_[k].name;
    if (open == name || (IsHeading(name) && IsHeading(open))) return k;
    if (current_only && !OneOf(open, {"option", "optgroup", "legend"})) return kNone;
    if (open == "svg" || open == "math") {
      const std::size_t depth = stack_[k].ref;
      const bool island = std::any_of(
          foreign_.begin() + static_cast<std::ptrdiff_t>(std::min(depth, foreign_.size())),
          foreign_.end(), [](const auto& f) { return f.island; });
      if (island) return kNone;
      continue;
    }
    if (table_scope) {
      if (OneOf(open, {"table", "template"})) return kNone;
    } else if (OneOf(open,
                     {"applet", "caption", "table", "td", "th", "marquee", "object", "template"}) ||
               (name == "li" && OneOf(open, {"ol", "ul"}))) {
      return kNone;
    }
  }
  return kNone;
}

// Opens what a start tag opens and closes what it closes; the sides of a
// tag the tree builder ignores.
unsigned char BlockEdges::Place(std::string_view name) {
  if (selects_ > 0) {
    // Inside a select a browser drops the tags of other elements. (Another
    // <select>, a table's part in a table, <input> or <textarea> end it; it
    // is held open all the same, where every tag joins.)
    return kJoins;
  }
  if (templates_ > 0) {
    if (name == "template") Push(name);
    return kJoins;
  }
  if (OneOf(name, {"html", "head", "body", "frameset", "frame"})) return prologue_ ? 0 : kJoins;
  if (IsTablePart(name)) {
    if (tables_ == 0) return kJoins;
    // A cell outside a row opens one, and a row outside a body a body:
    // their end tags then close the cell too.
    if (name == "td" || name == "th") {
      PopUntilTop({"tr", "tbody", "thead", "tfoot", "table"});
      if (!stack_.empty() && stack_.back().name == "table") Push("tbody");
      if (!stack_.empty() && stack_.back().name != "tr") Push("tr");
    } else if (name == "tr") {
      PopUntilTop({"tbody", "thead", "tfoot", "table"});
      if (!stack_.empty() && stack_.back().name == "table") Push("tbody");
    } else if (name == "col") {
      PopUntilTop({"colgroup", "table"});
      return 0;  // a void element
    } else {
      PopUntilTop({"table"});
    }
    Push(name);
    return 0;
  }
  if (name == "table") {
    // Where tags are read by a table's rules, a <table> ends that table
    // first.
    if (InTableMode()) {
      PopUntilTop({"table"});
      PopTo(stack_.size() - 1);
    }
    Push(name);
    return 0;
  }
  if (name == "form") {
    if (form_) return kJoins;
    form_ = true;
    if (InTableText()) return 0;  // put in the table and closed at once
  } else if (name == "li" || name == "dd" || name == "dt") {
    // An open item of the same list closes, unless another block lies
    // between (the "special" elements, but address, div and p).
    const std::size_t floor = stack_.size() > kDeepest ? stack_.size() - kDeepest : 0;
    for (std::size_t k = stack_.size(); k-- > floor;) {
      const std::string_view open = stack_[k].name;
      if (name == "li" ? open == "li" : (open == "dd" || open == "dt")) {
        PopTo(k);
        break;
      }
      if (!OneOf(open, {"address", "div", "option", "optgroup"})) break;
    }
  } else if (name == "option" || name == "optgroup") {
    if (!stack_.empty() && stack_.back().name == "option") PopTo(stack_.size() - 1);
    if (name == "optgroup" && !stack_.empty() && stack_.back().name == "optgroup") {
      PopTo(stack_.size() - 1);
    }
  } else if (IsHeading(name)) {
    if (!stack_.empty() && IsHeading(stack_.back().name)) PopTo(stack_.size() - 1);
  }
  if (OneOf(name, {"p", "br", "hr"})) return 0;  // </p> and </br> are edges wherever they stand
  if (IsBlockElementName(name) || IsBoundOrSelect(name)) Push(name);
  return 0;
}

unsigned char BlockEdges::StartTag(std::string_view name) {
  foreign_limit_ = kNone;
  begun_ = true;
  closings_.clear();
  closes_page_ = false;
  pending_ = {kNone, kNone, 0, kNone, 0};
  const bool table_text_before = InTableText();
  const bool surely_before = SurelyTableText();
  const std::size_t left_table = NearestTable();
  if (table_text_before && !StaysInTable(name)) Foster(true);
  // Most tags are inline ones, which the stack does not hold.
  const bool block = IsBlockElementName(name);
  unsigned char sides = block || IsBoundOrSelect(name) ? Place(name) : 0;
  if (prologue_ && !BelongsInHead(name)) prologue_ = false;
  if (!block) return 0;
  return TableTextSides(sides, table_text_before ? left_table : kNone, surely_before);
}

unsigned char BlockEdges::EndTag(std::string_view name) {
  foreign_limit_ = kNone;
  closed_ = false;
  begun_ = true;
  closes_page_ = name == "body" || name == "html";
  if (!closes_page_) closings_.clear();
  pending_ = {kNone, kNone, 0, kNone, 0};
  if (!IsBlockElementName(name) && !IsBoundOrSelect(name)) return 0;
  const bool table_text_before = InTableText();
  const bool surely_before = SurelyTableText();
  const std::size_t left_table = NearestTable();
  unsigned char sides = 0;
  if ((selects_ > 0 && name != "select") || (templates_ > 0 && name != "template")) {
    sides = kJoins;
  } else if (name == "p" || name == "br") {
    sides = 0;
  } else if (OneOf(name, {"html", "head", "body", "frameset"})) {
    sides = prologue_ ? 0 : kJoins;
  } else if (name == "form") {
    // Only the form leaves the stack; what is open inside it stays open.
    form_ = false;
    const std::size_t k = Find(name);
    if (k != kNone) {
      stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(k));
      for (std::size_t j = k; j < stack_.size(); ++j) {
        const std::size_t below = j == 0 ? kNone : stack_[j - 1].nearest_table;
        stack_[j].nearest_table = stack_[j].name == "table" ? j : below;
      }
    }
    sides = kJoins;
  } else if (OneOf(name, {"hr", "col", "frame"})) {
    sides = kJoins;
  } else if (const std::size_t k = Find(name); k != kNone) {
    PopTo(k);
    closed_ = true;
  } else {
    sides = kJoins;
  }
  if (!IsBlockElementName(name)) return 0;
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
  if (!stack_.empty() && stack_.back().name == "table") stack_.back().ref = span;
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

void BlockEdges::ForeignRoot(std::size_t depth) {
  Push(foreign_[depth].svg ? "svg" : "math", depth);
}

void BlockEdges::ForeignClosed(std::size_t depth) {
  for (std::size_t k = 0; k < stack_.size(); ++k) {
    const Entry& entry = stack_[k];
    if ((entry.name == "svg" || entry.name == "math") && entry.ref != kNone && entry.ref >= depth) {
      PopTo(k);
      return;
    }
  }
}

}  // namespace velmar
