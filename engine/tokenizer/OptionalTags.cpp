// OptionalTags: the end tags a browser's tree builder reads the same
// without, as OptionalTags.h lists them.

#include "OptionalTags.h"

#include <algorithm>
#include <array>

#include "ByteClasses.h"

namespace velmar {
namespace {

using enum TagName;

// A set of tag names, looked up by index: these run for every tag.
class TagSet {
 public:
  template <typename... Names>
  constexpr explicit TagSet(Names... names) {
    (void(members_[static_cast<std::size_t>(names)] = true), ...);
  }
  constexpr bool Has(TagName id) const { return members_[static_cast<std::size_t>(id)]; }

 private:
  std::array<bool, static_cast<std::size_t>(TagName::kCount)> members_{};
};

// The tags of phrasing elements that are not special (13.2.4.1), so that a
// start tag that closes li, dt, dd or p passes through them, and that no
// end tag of theirs closes one of those: convention 2. <img> and <br> are
// special but void: nothing stays open.
bool IsPlainPhrasing(TagName id, std::string_view name, bool start) {
  static constexpr TagSet kPhrasing(kA, kB, kBig, kCode, kEm, kFont, kI, kS, kSmall, kSpan, kStrike,
                                    kStrong, kSub, kSup, kTt, kU, kVar);
  if (kPhrasing.Has(id)) return true;
  if (id == kImg || id == kBr) return start;
  if (id != kOther) return false;
  static constexpr std::array<std::string_view, 13> kOthers = {
      "abbr", "acronym", "bdi",  "bdo", "cite", "data", "dfn",
      "kbd",  "label",   "mark", "q",   "samp", "time"};
  for (const std::string_view other : kOthers) {
    if (SameName(name, other)) return true;
  }
  return start && SameName(name, "wbr");
}

// The start tags that close a p in button scope as </p> would (13.2.6.4.7),
// among those the standard lets follow a p whose end tag is left out; but
// <form> (ignored where a form is open) and <table> (not in quirks mode).
bool ClosesParagraph(TagName id, std::string_view name) {
  static constexpr TagSet kClosing(kAddress, kArticle, kAside, kBlockquote, kDetails, kDiv, kDl,
                                   kFieldset, kFigcaption, kFigure, kFooter, kH1, kH2, kH3, kH4,
                                   kH5, kH6, kHeader, kHgroup, kHr, kMain, kMenu, kNav, kOl, kP,
                                   kPre, kSection, kUl);
  return kClosing.Has(id) || (id == kOther && SameName(name, "dialog"));
}

// The end tags that pop through an open p once they close their element:
// "generate implied end tags" and pop to it.
bool PopsThroughParagraph(TagName id) {
  static constexpr TagSet kPopping(kAddress, kArticle, kAside, kBlockquote, kCenter, kDetails, kDir,
                                   kDiv, kDl, kFieldset, kFigcaption, kFigure, kFooter, kHeader,
                                   kHgroup, kListing, kMain, kMenu, kNav, kOl, kPre, kSection,
                                   kSummary, kUl, kLi, kDd, kDt, kTd, kTh);
  return kPopping.Has(id);
}

// Reads a quoted identifier of a doctype at `pos`; false where there is
// none or a ">" ends the doctype inside it (which forces quirks mode).
bool QuotedIdentifier(std::string_view doctype, std::size_t& pos, std::string_view& identifier) {
  if (pos >= doctype.size() || (doctype[pos] != '"' && doctype[pos] != '\'')) return false;
  const std::size_t close = doctype.find(doctype[pos], pos + 1);
  const std::size_t gt = doctype.find('>', pos + 1);
  if (close == std::string_view::npos || gt < close) return false;
  identifier = doctype.substr(pos + 1, close - pos - 1);
  pos = close + 1;
  return true;
}

}  // namespace

bool RulesOutQuirks(std::string_view doctype) {
  const auto skip_blanks = [&](std::size_t& pos) {
    while (pos < doctype.size() && IsHtmlWhitespace(doctype[pos])) ++pos;
  };
  if (!MatchesAt(doctype, 0, "<!doctype")) return false;
  std::size_t pos = 9;
  skip_blanks(pos);
  if (pos == 9 || !MatchesAt(doctype, pos, "html")) return false;
  pos += 4;
  if (pos < doctype.size() && doctype[pos] == '>') return true;  // <!DOCTYPE html>
  skip_blanks(pos);
  if (pos < doctype.size() && doctype[pos] == '>') return true;
  std::string_view public_id;
  std::string_view system_id;
  bool has_public = false;
  bool has_system = false;
  if (MatchesAt(doctype, pos, "public")) {
    pos += 6;
    skip_blanks(pos);
    if (!QuotedIdentifier(doctype, pos, public_id)) return false;
    has_public = true;
    skip_blanks(pos);
    if (pos < doctype.size() && doctype[pos] != '>') {
      if (!QuotedIdentifier(doctype, pos, system_id)) return false;
      has_system = true;
    }
  } else if (MatchesAt(doctype, pos, "system")) {
    pos += 6;
    skip_blanks(pos);
    if (!QuotedIdentifier(doctype, pos, system_id)) return false;
    has_system = true;
  } else {
    return false;
  }
  skip_blanks(pos);
  if (pos + 1 != doctype.size() || doctype[pos] != '>') return false;
  if (has_system &&
      SameName(system_id, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd")) {
    return false;
  }
  if (!has_public) return true;
  for (const std::string_view known :
       {"-//w3c//dtd html 4.01//en", "-//w3c//dtd xhtml 1.0 strict//en",
        "-//w3c//dtd xhtml 1.1//en", "-//w3c//dtd xhtml 1.0 transitional//en",
        "-//w3c//dtd xhtml 1.0 frameset//en"}) {
    if (SameName(public_id, known)) return true;
  }
  // Limited quirks with a system identifier, quirks without.
  return has_system && (SameName(public_id, "-//w3c//dtd html 4.01 transitional//en") ||
                        SameName(public_id, "-//w3c//dtd html 4.01 frameset//en"));
}

void OptionalTags::Doctype(std::string_view doctype, bool first) {
  pending_.valid = false;
  closing_.clear();
  if (first && !doctype_seen_) no_quirks_ = RulesOutQuirks(doctype);
  doctype_seen_ = true;
}

bool OptionalTags::Follows(TagName id, bool start, bool closed) const {
  switch (pending_.id) {
    case kLi:
      return start ? id == kLi : closed && (id == kUl || id == kOl || id == kMenu);
    case kDt:
      return start && (id == kDt || id == kDd);
    case kDd:
      return start ? id == kDd || id == kDt : closed && id == kDl;
    case kOption:
      // Not before </select>: where an object or a table in the select is a
      // scope's bound, a parser of the newer standard ignores it.
      return start && (id == kOption || id == kOptgroup);
    case kTd:
    case kTh:
      return start ? id == kTd || id == kTh || id == kTr : id == kTr || id == kTable;
    case kTr:
      return start ? id == kTr : id == kTable;
    default:
      return false;
  }
}

void OptionalTags::StartTag(std::size_t at, TagName id, std::string_view name, bool in_select) {
  closing_.clear();
  if (pending_.valid && pending_.end == at) {
    const bool goes = pending_.id == kP ? ClosesParagraph(id, name) || (id == kTable && no_quirks_)
                                        : Follows(id, true, false);
    if (goes) out_.emplace_back(pending_.begin, pending_.end);
  }
  pending_.valid = false;
  if (id == kLi || id == kDt || id == kDd || id == kP || id == kOption) {
    window_ = id;
    window_simple_ = id == kOption || !in_select;
  } else if (window_simple_ && (window_ == kOption || !IsPlainPhrasing(id, name, true))) {
    window_simple_ = false;
  }
}

void OptionalTags::EndTag(std::size_t at, std::size_t end, TagName id, std::string_view name,
                          bool closed, bool in_select, bool in_body) {
  if (pending_.valid && pending_.end == at) {
    const bool goes =
        pending_.id == kP ? closed && PopsThroughParagraph(id) : Follows(id, false, closed);
    if (goes) out_.emplace_back(pending_.begin, pending_.end);
  }
  pending_.valid = false;
  if ((id == kBody || id == kHtml) && !in_select && in_body && Ascii(at, end)) {
    closing_.emplace_back(at, end);
  } else {
    closing_.clear();
  }
  if (id == window_ && window_ != kOther) {
    if (window_simple_ && (id == kOption || !in_select) && Ascii(at, end)) {
      pending_ = {at, end, id, true};
    }
    window_ = kOther;
    window_simple_ = false;
  } else if ((id == kTd || id == kTh || id == kTr) && !in_select && Ascii(at, end)) {
    pending_ = {at, end, id, true};
  }
  if (window_simple_ && (window_ == kOption || !IsPlainPhrasing(id, name, false))) {
    window_simple_ = false;
  }
}

bool OptionalTags::Ascii(std::size_t at, std::size_t end) const {
  for (std::size_t k = at; k < end; ++k) {
    if (static_cast<unsigned char>(text_[k]) >= 0x80) return false;
  }
  return true;
}

void OptionalTags::Text(bool words, bool waiting) {
  pending_.valid = false;
  if (words) closing_.clear();
  if (window_ == kOption && waiting) window_simple_ = false;
}

void OptionalTags::Comment() {
  pending_.valid = false;
  closing_.clear();
}

void OptionalTags::Other() {
  pending_.valid = false;
  closing_.clear();
  window_simple_ = false;
}

void OptionalTags::Finish() {
  for (const auto& [begin, end] : closing_) out_.emplace_back(begin, end);
  closing_.clear();
}

}  // namespace velmar
