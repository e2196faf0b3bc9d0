// FOR TESTS ONLY: see Reference.h. Written for clarity, not speed: one
// byte at a time, one erase or insert (a move of the rest of the text) per
// change, positions as plain signed integers.

#include "Reference.h"

#include <algorithm>
#include <vector>

#include "Outline.h"
#include "PageEncoding.h"

namespace velmar::reference {
namespace {

using Index = long long;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

Index Length(const std::string& text) { return static_cast<Index>(text.size()); }

// The literal matches at `at` when all its bytes lie inside the text and
// equal the text's lowered bytes.
bool Matches(const std::string& text, Index at, std::string_view literal) {
  if (at < 0 || at + static_cast<Index>(literal.size()) > Length(text)) return false;
  for (std::size_t k = 0; k < literal.size(); ++k) {
    if (Lower(text[at + k]) != literal[k]) return false;
  }
  return true;
}

bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool IsLetter(char c) { return Lower(c) >= 'a' && Lower(c) <= 'z'; }

// -------------------------------------------------------- the tag tokenizer

// Where the HTML tokenizer ends the tag starting at `start` (the "<"), and
// where its quoted values lie.
struct Tag {
  struct Value {
    Index open;   // the opening quote
    Index close;  // the closing quote
  };
  Index end = 0;              // one past the ">" or the end of the text
  bool unterminated = false;  // a double-quoted value with no closing quote
  std::string name;           // lowered
  std::vector<Value> values;  // quoted values, in order, both kinds
};

Tag TokenizeTag(const std::string& text, Index start) {
  enum State {
    kTagOpen,
    kTagName,
    kBeforeAttributeName,
    kAttributeName,
    kAfterAttributeName,
    kBeforeAttributeValue,
    kDoubleQuoted,
    kSingleQuoted,
    kUnquoted,
    kAfterQuoted,
    kSelfClosing
  };
  Tag tag;
  State state = kTagOpen;
  Index value_start = 0;
  Index i = start + 1;
  for (; i < Length(text); ++i) {
    const char c = text[i];
    switch (state) {
      case kTagOpen:
        state = kTagName;
        if (c == '/') break;
        [[fallthrough]];
      case kTagName:
        if (IsSpace(c)) {
          state = kBeforeAttributeName;
        } else if (c == '/') {
          state = kSelfClosing;
        } else if (c == '>') {
          tag.end = i + 1;
          return tag;
        } else {
          tag.name += Lower(c);
        }
        break;
      case kBeforeAttributeName:
        if (IsSpace(c)) break;
        if (c == '/') {
          state = kSelfClosing;
        } else if (c == '>') {
          tag.end = i + 1;
          return tag;
        } else {
          state = kAttributeName;  // "=" here starts a name
        }
        break;
      case kAttributeName:
        if (IsSpace(c)) {
          state = kAfterAttributeName;
        } else if (c == '/') {
          state = kSelfClosing;
        } else if (c == '>') {
          tag.end = i + 1;
          return tag;
        } else if (c == '=') {
          state = kBeforeAttributeValue;
        }
        break;
      case kAfterAttributeName:
        if (IsSpace(c)) break;
        if (c == '/') {
          state = kSelfClosing;
        } else if (c == '=') {
          state = kBeforeAttributeValue;
        } else if (c == '>') {
          tag.end = i + 1;
          return tag;
        } else {
          state = kAttributeName;
        }
        break;
      case kBeforeAttributeValue:
        if (IsSpace(c)) break;
        if (c == '"') {
          state = kDoubleQuoted;
          value_start = i;
        } else if (c == '\'') {
          state = kSingleQuoted;
          value_start = i;
        } else if (c == '>') {
          tag.end = i + 1;
          return tag;
        } else {
          state = kUnquoted;
        }
        break;
      case kDoubleQuoted:
        if (c == '"') {
          tag.values.push_back({value_start, i});
          state = kAfterQuoted;
        }
        break;
      case kSingleQuoted:
        if (c == '\'') {
          tag.values.push_back({value_start, i});
          state = kAfterQuoted;
        }
        break;
      case kUnquoted:
        if (IsSpace(c)) {
          state = kBeforeAttributeName;
        } else if (c == '>') {
          tag.end = i + 1;
          return tag;
        }
        break;
      case kAfterQuoted:
      case kSelfClosing:
        if (c == '>') {
          tag.end = i + 1;
          return tag;
        }
        state = kBeforeAttributeName;
        --i;  // reconsume
        break;
    }
  }
  tag.end = Length(text);
  tag.unterminated = state == kDoubleQuoted;
  return tag;
}

// ---------------------------------------------------------------- ReplaceAll

// Whether `text` begins with a byte-order mark's bytes.
bool BeginsWithByteOrderMark(std::string_view text) {
  for (std::string_view mark :
       {std::string_view("\xEF\xBB\xBF"), std::string_view("\xFE\xFF"),
        std::string_view("\xFF\xFE"), std::string_view("\0\0\xFE\xFF", 4)}) {
    if (text.substr(0, mark.size()) == mark) return true;
  }
  return false;
}

// The tag start: "<" and a letter, or "</" and a letter.
bool IsTagStart(const std::string& text, Index at) {
  if (at + 1 >= Length(text) || text[at] != '<') return false;
  return IsLetter(text[at + 1]) ||
         (text[at + 1] == '/' && at + 2 < Length(text) && IsLetter(text[at + 2]));
}

// Whether the tag at `at` (a "<") is a start or end tag of a block
// element, or a doctype. A name running to the end of the text is no tag.
bool IsBlockTag(const std::string& text, Index at) {
  if (Matches(text, at, "<!doctype")) return true;
  Index p = at + 1;
  if (p < Length(text) && text[p] == '/') ++p;
  std::string name;
  while (p < Length(text) && !IsSpace(text[p]) && text[p] != '/' && text[p] != '>') {
    name += Lower(text[p++]);
  }
  if (p >= Length(text)) return false;
  for (const char* block :
       {"address", "article",  "aside",     "blockquote", "body",    "br",      "caption",
        "center",  "col",      "colgroup",  "dd",         "details", "dir",     "div",
        "dl",      "dt",       "fieldset",  "figcaption", "figure",  "footer",  "form",
        "frame",   "frameset", "h1",        "h2",         "h3",      "h4",      "h5",
        "h6",      "head",     "header",    "hgroup",     "hr",      "html",    "legend",
        "li",      "listing",  "main",      "menu",       "nav",     "ol",      "optgroup",
        "option",  "p",        "plaintext", "pre",        "search",  "section", "summary",
        "table",   "tbody",    "td",        "tfoot",      "th",      "thead",   "tr",
        "ul",      "xmp"}) {
    if (name == block) return true;
  }
  return false;
}

// The nearest "<" or ">" before `at`, or -1.
Index LastAngleBefore(const std::string& text, Index at) {
  for (Index k = at - 1; k >= 0; --k) {
    if (text[k] == '<' || text[k] == '>') return k;
  }
  return -1;
}

// Whether the ">" at `at` ends the tag of a block element: looking back,
// the nearest "<" or ">" is the "<" of a block element's name, and before
// it, the nearest "<" or ">" is a ">" (else that "<" may lie in a tag).
bool IsBlockTagEnd(const std::string& text, Index at) {
  const Index open = LastAngleBefore(text, at);
  if (open < 0 || text[open] != '<' || !IsBlockTag(text, open)) return false;
  const Index earlier = LastAngleBefore(text, open);
  return earlier < 0 || text[earlier] == '>';
}

// Whether the ">" after a blank at `at` ends a tag: looking back from the
// blank, the nearest "<" or ">" is a "<" followed by a letter, "/", "!" or
// "?".
bool EndsTag(const std::string& text, Index at) {
  const Index open = LastAngleBefore(text, at);
  if (open < 0 || text[open] != '<' || open + 1 >= at) return false;
  const char next = text[open + 1];
  return IsLetter(next) || next == '/' || next == '!' || next == '?';
}

// What the scan knows of each byte: whether it lies in the tag the scan is
// in, and which of that tag's quoted values it belongs to; and from the
// outline of the call's text, whether the call leaves it whole, whether it
// is an element's text content, or a "<" inside a tag, or in a webbot
// comment. Kept beside the text and changed with it, so that it follows
// every erase and replace.
struct Mark {
  enum Role : char { kNone, kOpen, kInside, kClose };
  bool in_tag = false;
  int value = 0;  // 0 for none, else the value's number within the call
  Role role = kNone;
  bool whole = false;
  bool text_content = false;
  bool false_tag = false;
  bool markup = false;
  bool tag_span = false;    // in a tag span (every doctype has one)
  unsigned char sides = 0;  // of the block element's tag it lies in, as the outline says
  // A webbot comment of this many bytes begins here, for a call that
  // removes them (they stay whole until then).
  Index webbot = 0;
};

// What a call leaves whole, besides markup; see Outline.h.
struct Leaves {
  unsigned char elements = 0;
  bool scripts_but_collapsible = false;
  bool text_content = false;
  bool webbots_too = true;
};

bool LeftWhole(const Span& span, const Leaves& leaves) {
  switch (span.kind) {
    case Span::kMarkup:
      return true;
    case Span::kText:
      return leaves.text_content;
    case Span::kElement:
      return (span.element & leaves.elements) != 0 ||
             (leaves.scripts_but_collapsible && (span.element & Span::kScript) != 0 &&
              !span.collapsible);
    case Span::kFalseTagStart:
    case Span::kTag:
    case Span::kValue:  // the reference reads the values itself
      return false;
  }
  return false;
}

// The marks the outline of `text` gives every byte, under `leaves`.
std::vector<Mark> OutlineMarks(const std::string& text, const Leaves& leaves) {
  std::vector<Mark> marks(text.size());
  const Outline outline = BuildOutline(text);
  for (const Span& span : outline.spans) {
    for (Index k = span.begin; k < span.end; ++k) {
      Mark& mark = marks[static_cast<std::size_t>(k)];
      mark.whole = mark.whole || LeftWhole(span, leaves);
      mark.text_content = mark.text_content || span.kind == Span::kText;
      mark.false_tag = mark.false_tag || span.kind == Span::kFalseTagStart;
      mark.markup = mark.markup || span.kind == Span::kMarkup;
      if (span.kind == Span::kTag) {
        mark.sides = span.sides;
        mark.tag_span = true;
      }
    }
  }
  // A webbot comment goes where the scan meets it, not inside anything else
  // left whole.
  for (const Span& span : outline.spans) {
    if (span.kind != Span::kMarkup || !span.webbot || leaves.webbots_too) continue;
    const bool inside =
        std::any_of(outline.spans.begin(), outline.spans.end(), [&](const Span& other) {
          return &other != &span && other.begin < span.begin && span.begin < other.end &&
                 LeftWhole(other, leaves);
        });
    if (!inside) marks[static_cast<std::size_t>(span.begin)].webbot = span.end - span.begin;
  }
  return marks;
}

class MarkedText {
 public:
  MarkedText(std::string& text, const Leaves& leaves)
      : text_(text), marks_(OutlineMarks(text, leaves)) {}

  const Mark& operator[](Index at) const { return marks_[static_cast<std::size_t>(at)]; }

  // Marks the tag starting at `at` and its quoted values.
  void MarkTag(Index at) {
    const Tag tag = TokenizeTag(text_, at);
    for (Index k = at; k < tag.end; ++k) marks_[k].in_tag = true;
    for (const Tag::Value& value : tag.values) {
      ++values_;
      for (Index k = value.open; k <= value.close; ++k) {
        marks_[k].value = values_;
        marks_[k].role = k == value.open    ? Mark::kOpen
                         : k == value.close ? Mark::kClose
                                            : Mark::kInside;
      }
    }
  }

  const std::vector<Mark>& marks() const { return marks_; }

  // The closing quote of the value that `at` belongs to, or -1 when it is
  // gone.
  Index CloseOf(Index at) const {
    for (Index k = at; k < Length(text_); ++k) {
      if (marks_[k].value == marks_[at].value && marks_[k].role == Mark::kClose) return k;
    }
    return -1;
  }

  void Erase(Index at, Index count) {
    text_.erase(at, count);
    marks_.erase(marks_.begin() + at, marks_.begin() + at + count);
  }

  // New bytes lie where the old ones did: in the tag, and in a value, if
  // the first old byte was; nothing of the outline is in them.
  void Replace(Index at, Index count, std::string_view with) {
    Mark mark = marks_[at];
    if (mark.role != Mark::kNone) mark.role = Mark::kInside;
    mark.false_tag = false;
    mark.markup = false;
    mark.tag_span = false;
    mark.webbot = 0;
    text_.replace(at, count, with);
    marks_.erase(marks_.begin() + at, marks_.begin() + at + count);
    marks_.insert(marks_.begin() + at, with.size(), mark);
  }

 private:
  std::string& text_;
  std::vector<Mark> marks_;
  int values_ = 0;
};

// An occurrence of `length` bytes at `at`, to be deleted: it goes next to a
// blank, a line break or an end of the text, and next to a tag only when
// that tag is a block edge on that side (no "<" or ">" in an element's text
// content is a tag's, nor a "<" inside a tag), or when it is all there is
// between two tags in a table's text. A missing neighbour counts as a
// blank.
bool Deletes(const std::string& text, Index at, Index length, const MarkedText& marks) {
  const char before = at == 0 ? ' ' : text[at - 1];
  const char after = at + length >= Length(text) ? ' ' : text[at + length];
  // Nothing goes that would leave a byte-order mark opening the page.
  if (at == 0 && BeginsWithByteOrderMark(std::string_view(text).substr(at + length))) {
    return false;
  }
  if (before == ' ' || after == ' ' || after == '\r' || after == '\n') return true;
  // A ">" in text content, or one that ends a comment, ends no tag.
  const bool left_tag = before == '>' && !marks[at - 1].text_content &&
                        !(marks[at - 1].markup && !marks[at - 1].tag_span) &&
                        IsBlockTagEnd(text, at - 1);
  const unsigned char left = left_tag ? marks[at - 1].sides : 0;
  if (left_tag && !(left & Span::kJoinsAfter)) return true;
  if (after != '<' || marks[at + length].text_content || marks[at + length].false_tag) {
    return false;
  }
  const bool right_tag = IsBlockTag(text, at + length);
  const unsigned char right = right_tag ? marks[at + length].sides : 0;
  if (right_tag && !(right & Span::kJoinsBefore)) return true;
  const char opens = at + length + 1 < Length(text) ? text[at + length + 1] : ' ';
  const bool markup_next =
      IsLetter(opens) || opens == '!' || opens == '?' ||
      (opens == '/' && at + length + 2 < Length(text) && text[at + length + 2] != '>');
  return (left_tag && (left & Span::kTableTextAfter) && markup_next) ||
         (right_tag && (right & Span::kTableTextBefore) && (left_tag || marks[at - 1].markup));
}

}  // namespace

void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement,
                bool in_blocks, bool skip_scripts, bool webbots, Match match) {
  const Index l = static_cast<Index>(search.size());
  const bool cr_call = search[0] == '\r';
  Leaves leaves;
  if (!in_blocks) leaves.elements |= Span::kWhitespaceShows;
  // A rename leaves whole the text content of every element (real scripts
  // among them), but no element named "script...": it holds tags.
  if (skip_scripts && search[0] != '<') leaves.elements |= Span::kScript;
  leaves.scripts_but_collapsible = !skip_scripts;
  leaves.text_content = search[0] == '<';
  leaves.webbots_too = !(cr_call && webbots);
  MarkedText marks(text, leaves);
  Index i = 0;
  if (Length(text) <= 0) return;
  while (true) {
    bool step8 = true;  // whether the scan moves on by one at the end of the turn
    if (marks[i].webbot > 0 &&
        !(i == 0 && BeginsWithByteOrderMark(std::string_view(text).substr(i + marks[i].webbot)))) {
      // A webbot comment goes whole; the next turn starts where it was.
      marks.Erase(i, marks[i].webbot);
      step8 = false;
    } else if (marks[i].whole) {
      // What the call leaves whole is passed over, up to a webbot comment.
      ++i;
      while (i < Length(text) && marks[i].whole && marks[i].webbot == 0) ++i;
      step8 = false;
    } else if (marks[i].role == Mark::kOpen && marks.CloseOf(i) >= 0) {
      // A quoted value of the current tag is copied whole.
      i = marks.CloseOf(i);
    } else {
      // A tag met outside the current one becomes the current tag; there is
      // none in an element's text content.
      if (IsTagStart(text, i) && !marks[i].in_tag && !marks[i].text_content &&
          !marks[i].false_tag) {
        marks.MarkTag(i);
      }
      bool step7 = true;
      // A tag renamed must be a tag, not inside another one.
      bool occurs = Matches(text, i, search) && !(search[0] == '<' && marks[i].false_tag);
      if (occurs && match == Match::kWholeTagName) {
        const Index after = i + l;
        occurs = after < Length(text) &&
                 (IsSpace(text[after]) || text[after] == '/' || text[after] == '>');
      }
      if (occurs && match == Match::kBeforeTagEnd) {
        // "<svg/ >" is no self-closing tag; "<svg/>" is.
        occurs = !marks[i].text_content && EndsTag(text, i) && !(i > 0 && text[i - 1] == '/');
      }
      if (occurs) {
        if (!replacement.empty()) {
          marks.Replace(i, l, replacement);
          step7 = step8 = false;
        } else if (Deletes(text, i, l, marks)) {
          marks.Erase(i, l);
          step7 = step8 = false;
        }
      }
      if (step7 && cr_call && text[i] == '<') {
        // Passed over to the first ">", but never into what is left whole,
        // and a "<" that starts no tag not past the next "<".
        const bool no_tag = !marks[i].in_tag &&
                            !(IsTagStart(text, i) && !marks[i].text_content && !marks[i].false_tag);
        ++i;
        while (i < Length(text) && text[i] != '>' && !marks[i].whole &&
               !(no_tag && text[i] == '<')) {
          ++i;
        }
        if (i < Length(text) && no_tag && text[i] == '<') step8 = false;
        if (i < Length(text) && marks[i].whole) {
          step8 = false;
        } else if (i < Length(text) && marks[i].role == Mark::kInside) {
          // A ">" inside a value does not end the tag: go on after the value.
          const Index close = marks.CloseOf(i);
          if (close >= 0) i = close;
        }
      }
    }
    if (step8) ++i;
    if (i >= Length(text)) return;
  }
}

// ------------------------------------------------------ StripAttributeQuotes

namespace {

// Whether a double-quoted value reads the same without its quotes: not
// empty, no whitespace, quote, backquote, "=", "<" or ">" in it, and
// whitespace or ">" after it.
bool IsPlainValue(const std::string& text, const Tag::Value& value) {
  if (text[value.open] != '"' || value.close == value.open + 1) return false;
  if (value.close + 1 >= Length(text)) return false;
  const char after = text[value.close + 1];
  if (!IsSpace(after) && after != '>') return false;
  for (Index k = value.open + 1; k < value.close; ++k) {
    const char v = text[k];
    if (IsSpace(v) || v == '\'' || v == '`' || v == '=' || v == '<' || v == '>') return false;
  }
  return true;
}

}  // namespace

void StripAttributeQuotes(std::string& text) {
  // Markup and the elements whose content is text are left whole.
  Leaves leaves;
  leaves.elements = Span::kTextContent;
  leaves.text_content = true;
  std::vector<Mark> marks = OutlineMarks(text, leaves);
  Index p = 0;
  while (p + 1 < Length(text)) {
    if (marks[p].whole || text[p] != '<') {
      ++p;
      continue;
    }
    const char next = text[p + 1];
    if (!IsLetter(next) && !(next == '/' && p + 2 < Length(text) && IsLetter(text[p + 2]))) {
      ++p;
      continue;
    }
    Tag tag = TokenizeTag(text, p);
    bool single_quote = false;
    for (Index k = p; k < tag.end; ++k) single_quote = single_quote || text[k] == '\'';
    Index end = tag.end;
    for (auto it = tag.values.rbegin(); !single_quote && it != tag.values.rend(); ++it) {
      if (IsPlainValue(text, *it)) {
        for (const Index at : {it->close, it->open}) {
          text.erase(at, 1);
          marks.erase(marks.begin() + at);
        }
        end -= 2;
      }
    }
    if (tag.unterminated) return;
    p = end;
  }
}

// -------------------------------------------------- ConvertCenteredParagraphs

void ConvertCenteredParagraphs(std::string& text, std::string_view open_tag,
                               std::string_view open_replacement, std::string_view close_tag,
                               std::string_view close_replacement) {
  // Only real tags pair: not in markup, text content or another tag.
  std::vector<Mark> marks = OutlineMarks(text, Leaves());
  auto replace = [&](Index p, std::string_view tag, std::string_view with) {
    text.replace(p, tag.size(), with);
    marks.erase(marks.begin() + p, marks.begin() + p + static_cast<Index>(tag.size()));
    marks.insert(marks.begin() + p, with.size(), Mark());
  };
  bool seeking_open = true;
  for (Index p = 0; p < Length(text); ++p) {
    const Mark& mark = marks[p];
    if (mark.whole || mark.text_content || mark.false_tag) continue;
    if (seeking_open && Matches(text, p, open_tag)) {
      replace(p, open_tag, open_replacement);
      seeking_open = false;
    } else if (!seeking_open && Matches(text, p, close_tag)) {
      replace(p, close_tag, close_replacement);
      seeking_open = true;
    }
  }
}

// ------------------------------------------------------------------ Compress

Options Options::FromMask(unsigned mask) {
  Options o;
  o.simple_tags = mask & 1;
  o.center = mask & 2;
  o.inv_commas = mask & 4;
  o.spaces = mask & 8;
  o.returns = mask & 16;
  o.all_returns = mask & 32;
  o.webbots = mask & 64;
  o.comments = mask & 128;
  o.references = mask & 256;
  o.defaults = mask & 512;
  o.meta_charset = mask & 1024;
  o.end_tags = mask & 2048;
  o.tidy = mask & 4096;
  return o;
}

std::string Options::Describe() const {
  std::string names;
  auto add = [&names](bool on, const char* name) {
    if (on) names += names.empty() ? name : std::string(",") + name;
  };
  add(simple_tags, "SimpleTags");
  add(center, "Center");
  add(inv_commas, "InvCommas");
  add(spaces, "Spaces");
  add(returns, "Returns");
  add(all_returns, "AllReturns");
  add(webbots, "Webbots");
  add(comments, "Comments");
  add(references, "References");
  add(defaults, "Defaults");
  add(meta_charset, "MetaCharset");
  add(end_tags, "EndTags");
  add(tidy, "Tidy");
  return names.empty() ? "none" : names;
}

std::string CompressPasses(std::string_view document, const Options& o);

std::string Compress(std::string_view document, const Options& o) {
  // A page that declares no encoding in its first 1,024 bytes stays as it
  // is where the passes would bring a <meta> declaring one into them.
  std::string result = CompressPasses(document, o);
  const auto head = [](std::string_view page) {
    return SniffEncoding(page.substr(0, std::min<std::size_t>(page.size(), 1024)));
  };
  const PageEncoding before = head(document);
  const PageEncoding after = head(result);
  if (ReasonToLeaveAlone(document).empty() && before.found == PageEncoding::Found::kNothing &&
      after.found == PageEncoding::Found::kMeta) {
    return std::string(document);
  }
  return result;
}

std::string CompressPasses(std::string_view document, const Options& o) {
  std::string text(document);
  // Pages not in an ASCII-compatible encoding stay as they are; which those
  // are has its own tests (PageEncodingTest).
  if (!ReasonToLeaveAlone(document).empty()) return text;
  const bool w = o.webbots;
  if (o.inv_commas) StripAttributeQuotes(text);
  if (o.all_returns) {
    ReplaceAll(text, "\r\r", "\r", false, false, w);
    ReplaceAll(text, "\n\n", "\n", false, false, w);
    ReplaceAll(text, "\r\n", "", false, true, w);
    ReplaceAll(text, "\r", "", false, true, w);
    ReplaceAll(text, "\n", "", false, true, w);
  } else if (o.returns) {
    ReplaceAll(text, "\r\r", "\r", false, false, w);
    ReplaceAll(text, "\n\n", "\n", false, false, w);
  }
  if (o.spaces) {
    ReplaceAll(text, "    ", " ", false, true, w);
    ReplaceAll(text, "   ", " ", false, true, w);
    ReplaceAll(text, "  ", " ", false, true, w);
    ReplaceAll(text, "  ", " ", false, true, w);
    ReplaceAll(text, " >", ">", false, true, w, Match::kBeforeTagEnd);
  }
  if (o.simple_tags) {
    // A pair whose tags are misnested with each other keeps its long name.
    const unsigned char kept = BuildOutline(text).names_kept;
    if (!(kept & kKeepStrong)) {
      ReplaceAll(text, "<strong", "<b", true, true, w, Match::kWholeTagName);
      ReplaceAll(text, "</strong", "</b", true, true, w, Match::kWholeTagName);
    }
    if (!(kept & kKeepEm)) {
      ReplaceAll(text, "<em", "<i", true, true, w, Match::kWholeTagName);
      ReplaceAll(text, "</em", "</i", true, true, w, Match::kWholeTagName);
    }
    if (!(kept & kKeepStrike)) {
      ReplaceAll(text, "<strike", "<s", true, true, w, Match::kWholeTagName);
      ReplaceAll(text, "</strike", "</s", true, true, w, Match::kWholeTagName);
    }
  }
  if (o.center) {
    ConvertCenteredParagraphs(text, "<p align=center>", "<center>", "</p>", "</center>");
    ConvertCenteredParagraphs(text, "<p align=\"center\">", "<center>", "</p>", "</center>");
  }
  if (o.tidy) TidyMarkup(text);
  if (o.end_tags) OmitEndTags(text);
  if (o.comments) RemoveComments(text);
  if (o.references) DecodeReferences(text);
  if (o.defaults) RemoveDefaults(text);
  if (o.meta_charset) ShortenMetaCharset(text);
  return text;
}

// ------------------------------------------------------------------ Extras

// Where an extra that shortened `text` into `result` may change bytes from,
// so that what a browser reads before it decodes the page stays: past a
// <meta> that names a charset and does not lie wholly in the first 1,024
// bytes; else from byte 1,024 where the first 1,024 bytes of the result
// read as another encoding or begin with a new byte-order mark; else 0.
std::size_t ChangesFrom(const std::string& text, const std::string& result) {
  const auto lower = [](std::string piece) {
    for (char& c : piece) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return piece;
  };
  for (std::size_t k = 0; k + 5 <= text.size(); ++k) {
    if (lower(text.substr(k, 5)) != "<meta") continue;
    const std::size_t close = text.find('>', k);
    const std::size_t end = close == std::string::npos ? text.size() : close + 1;
    if (end > 1024 && lower(text.substr(k, end - k)).find("charset") != std::string::npos) {
      return std::max<std::size_t>(k, 1024);
    }
  }
  const auto head = [](const std::string& page) {
    return SniffEncoding(
        std::string_view(page).substr(0, std::min<std::size_t>(page.size(), 1024)));
  };
  const PageEncoding before = head(text);
  const PageEncoding after = head(result);
  const bool new_mark = BeginsWithByteOrderMark(result) && !BeginsWithByteOrderMark(text);
  const bool same = before.found == after.found && before.name == after.name &&
                    before.decoder == after.decoder && !new_mark;
  return same ? 0 : 1024;
}

void RemoveComments(std::string& text) {
  // The comments the tokenizer finds plain, as [begin, end), last first.
  std::vector<std::pair<std::size_t, std::size_t>> comments;
  for (const Span& span : BuildOutline(text).spans) {
    if (span.kind == Span::kMarkup && span.plain_comment) {
      comments.emplace_back(static_cast<std::size_t>(span.begin),
                            static_cast<std::size_t>(span.end));
    }
  }
  std::reverse(comments.begin(), comments.end());
  const auto remove_from = [&](std::size_t first) {
    std::string result = text;
    for (const auto& [begin, end] : comments) {
      if (begin >= first) result.erase(begin, end - begin);
    }
    return result;
  };
  std::string result = remove_from(0);
  if (const std::size_t first = ChangesFrom(text, result); first > 0) result = remove_from(first);
  text = std::move(result);
}

}  // namespace velmar::reference

namespace velmar::reference {

void DecodeReferences(std::string& text) {
  // Each reference to decode as (where, its length, the character), found
  // in the text as it is; then replaced from the last.
  struct Decoded {
    std::size_t at;
    std::size_t length;
    char c;
  };
  std::vector<Decoded> found;
  for (const auto& ampersand : BuildOutline(text, true).text_ampersands) {
    // The text it is in runs to the next tag.
    const auto at = static_cast<std::size_t>(ampersand.first);
    const std::string run = text.substr(at, text.find('<', at) - at);
    char c = 0;
    std::size_t length = 0;
    for (const auto& [name, character] :
         std::vector<std::pair<std::string, char>>{{"&amp;", '&'},
                                                   {"&AMP;", '&'},
                                                   {"&lt;", '<'},
                                                   {"&LT;", '<'},
                                                   {"&gt;", '>'},
                                                   {"&GT;", '>'},
                                                   {"&quot;", '"'},
                                                   {"&QUOT;", '"'},
                                                   {"&apos;", '\''}}) {
      if (run.starts_with(name)) {
        c = character;
        length = name.size();
      }
    }
    const std::size_t semicolon = run.find(';');
    if (c == 0 && run.size() > 2 && run[1] == '#' && semicolon != std::string::npos) {
      const bool hex = run[2] == 'x' || run[2] == 'X';
      const std::string digits = run.substr(hex ? 3 : 2, semicolon - (hex ? 3 : 2));
      const bool valid = !digits.empty() && digits.size() <= 8 &&
                         digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") ==
                             std::string::npos;
      if (valid) {
        const unsigned long value = std::stoul(digits, nullptr, hex ? 16 : 10);
        if (value == 34 || value == 38 || value == 39 || value == 60 || value == 62) {
          c = static_cast<char>(value);
          length = semicolon + 1;
        }
      }
    }
    if (c == 0) continue;
    const std::size_t after = at + length;
    if (after < text.size()) {
      const char next = text[after];
      const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
      const bool digit = next >= '0' && next <= '9';
      if (c == '&' && (letter || digit || next == '#')) continue;
      if (c == '<' && (letter || next == '/' || next == '!' || next == '?')) continue;
    }
    found.push_back({at, length, c});
  }
  const auto decode_from = [&](std::size_t first) {
    std::string result = text;
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      if (it->at >= first) result.replace(it->at, it->length, 1, it->c);
    }
    return result;
  };
  std::string result = decode_from(0);
  if (const std::size_t first = ChangesFrom(text, result); first > 0) result = decode_from(first);
  text = std::move(result);
}

}  // namespace velmar::reference

namespace velmar::reference {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

struct Attr {
  std::string name;  // lower case
  std::string value;
  std::size_t begin;  // in the tag
  std::size_t end;
  bool quoted;
};

// The tag's name and attributes, by the tokenizer's states from "tag name"
// to "after attribute value (quoted)", one byte at a time.
std::vector<Attr> ReadAttributes(const std::string& tag, std::string& name, std::size_t& name_end) {
  enum { kTagName, kBeforeName, kName, kAfterName, kBeforeValue, kDouble, kSingle, kUnquoted };
  int state = kTagName;
  std::vector<Attr> attrs;
  name.clear();
  for (std::size_t k = 1; k < tag.size(); ++k) {
    const char c = tag[k];
    switch (state) {
      case kTagName:
        if (Blank(c) || c == '/' || c == '>') {
          name_end = k;
          state = kBeforeName;
          --k;
        } else {
          name += c;
        }
        break;
      case kBeforeName:
        if (c == '>') return attrs;
        if (!Blank(c) && c != '/') {
          attrs.push_back({std::string(1, c), "", k, k + 1, false});
          state = kName;
        }
        break;
      case kName:
        if (Blank(c) || c == '/' || c == '>') {
          state = kAfterName;
          --k;
        } else if (c == '=') {
          state = kBeforeValue;
        } else {
          attrs.back().name += c;
          attrs.back().end = k + 1;
        }
        break;
      case kAfterName:
        if (c == '=') {
          state = kBeforeValue;
        } else if (c == '>') {
          return attrs;
        } else if (c == '/') {
          state = kBeforeName;
        } else if (!Blank(c)) {
          state = kBeforeName;
          --k;
        }
        break;
      case kBeforeValue:
        if (c == '"' || c == '\'') {
          state = c == '"' ? kDouble : kSingle;
          attrs.back().quoted = true;
        } else if (c == '>') {
          attrs.back().end = k;
          return attrs;
        } else if (!Blank(c)) {
          state = kUnquoted;
          --k;
        }
        break;
      case kDouble:
      case kSingle:
        if (c == (state == kDouble ? '"' : '\'')) {
          attrs.back().end = k + 1;
          state = kBeforeName;
        } else {
          attrs.back().value += c;
        }
        break;
      case kUnquoted:
        if (Blank(c) || c == '>') {
          attrs.back().end = k;
          state = kBeforeName;
          --k;
        } else {
          attrs.back().value += c;
        }
        break;
    }
  }
  return attrs;
}

// The tags the extras rewrite, as [begin, end), last first.
std::vector<std::pair<std::size_t, std::size_t>> AttributeTags(const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> tags;
  for (const auto& [begin, end] : BuildOutline(text, true).attribute_tags) {
    tags.emplace_back(static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
  }
  std::reverse(tags.begin(), tags.end());
  return tags;
}

// Each tag rewritten by `rewrite(tag) -> new tag`, from `first` on.
template <typename Rewrite>
void RewriteTags(std::string& text, Rewrite rewrite) {
  const auto tags = AttributeTags(text);
  const auto rewrite_from = [&](std::size_t first) {
    std::string result = text;
    for (const auto& [begin, end] : tags) {
      if (begin >= first)
        result.replace(begin, end - begin, rewrite(text.substr(begin, end - begin)));
    }
    return result;
  };
  std::string result = rewrite_from(0);
  if (const std::size_t first = ChangesFrom(text, result); first > 0) result = rewrite_from(first);
  text = std::move(result);
}

}  // namespace

void RemoveDefaults(std::string& text) {
  RewriteTags(text, [](const std::string& tag) {
    std::string element;
    std::size_t name_end = 0;
    const std::vector<Attr> attrs = ReadAttributes(tag, element, name_end);
    element = Lower(element);
    std::string wanted;
    if (element == "script" || element == "style" || element == "link") wanted = "type";
    if (element == "form") wanted = "method";
    std::size_t found = attrs.size();
    int count = 0;
    bool language = false;
    for (std::size_t k = 0; k < attrs.size(); ++k) {
      const std::string name = Lower(attrs[k].name);
      if (name == wanted && count++ == 0) found = k;
      if (name == "language") language = true;
    }
    // Nor before a name that begins with "=", which would become a value.
    if (found + 1 < attrs.size() && attrs[found + 1].name.front() == '=') return tag;
    if (count != 1 || attrs[found].value.find('&') != std::string::npos) return tag;
    std::string value = Lower(attrs[found].value);
    bool is_default = false;
    if (element == "script") {
      const std::size_t first = value.find_first_not_of(" \t\n\f\r");
      const std::size_t last = value.find_last_not_of(" \t\n\f\r");
      const std::string trimmed =
          first == std::string::npos ? "" : value.substr(first, last - first + 1);
      is_default =
          !language &&
          (value.empty() || trimmed == "text/javascript" || trimmed == "application/javascript" ||
           trimmed == "application/ecmascript" || trimmed == "application/x-ecmascript" ||
           trimmed == "application/x-javascript" || trimmed == "text/ecmascript" ||
           trimmed == "text/jscript" || trimmed == "text/livescript" ||
           trimmed == "text/x-ecmascript" || trimmed == "text/x-javascript" ||
           (trimmed.size() == 18 && trimmed.starts_with("text/javascript1.") &&
            trimmed[17] >= '0' && trimmed[17] <= '5'));
    } else if (element == "form") {
      is_default = value == "get";
    } else {
      is_default = value == "text/css";
    }
    if (!is_default) return tag;
    // From the end of what precedes it; a separator stays where a name
    // would run into a name.
    std::size_t from = found == 0 ? name_end : attrs[found - 1].end;
    const char next = tag[attrs[found].end];
    const bool previous_quoted = found > 0 && attrs[found - 1].quoted;
    const bool previous_unquoted =
        found > 0 && !attrs[found - 1].quoted && !attrs[found - 1].value.empty();
    const bool joins = next == '/' ? previous_unquoted : !Blank(next) && next != '>';
    if (joins && !previous_quoted) ++from;
    return tag.substr(0, from) + tag.substr(attrs[found].end);
  });
}

void ShortenMetaCharset(std::string& text) {
  RewriteTags(text, [](const std::string& tag) {
    std::string element;
    std::size_t name_end = 0;
    const std::vector<Attr> attrs = ReadAttributes(tag, element, name_end);
    if (Lower(element) != "meta" || attrs.size() != 2) return tag;
    for (const char c : tag) {
      if (static_cast<unsigned char>(c) >= 0x80) return tag;
    }
    std::string content;
    bool http_equiv = false;
    for (const Attr& attr : attrs) {
      if (attr.value.find('&') != std::string::npos) return tag;
      if (Lower(attr.name) == "http-equiv") http_equiv = Lower(attr.value) == "content-type";
      if (Lower(attr.name) == "content") content = attr.value;
    }
    if (!http_equiv || Lower(attrs[0].name) == Lower(attrs[1].name)) return tag;
    // The label after "charset", blanks and "=", up to a blank or ";", or
    // between quotes.
    const std::string lower = Lower(content);
    std::string label;
    for (std::size_t at = lower.find("charset"); at != std::string::npos;
         at = lower.find("charset", at + 1)) {
      std::size_t k = at + 7;
      while (k < content.size() && Blank(content[k])) ++k;
      if (k >= content.size() || content[k] != '=') continue;
      ++k;
      while (k < content.size() && Blank(content[k])) ++k;
      if (k < content.size() && (content[k] == '"' || content[k] == '\'')) {
        const std::size_t close = content.find(content[k], k + 1);
        if (close != std::string::npos) label = content.substr(k + 1, close - k - 1);
      } else {
        std::size_t stop = k;
        while (stop < content.size() && !Blank(content[stop]) && content[stop] != ';') ++stop;
        label = content.substr(k, stop - k);
      }
      break;
    }
    if (label.empty() || label.size() > 40 ||
        label.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.:") !=
            std::string::npos) {
      return tag;
    }
    return tag.substr(0, name_end) + " charset=" + label + ">";
  });
}

}  // namespace velmar::reference

namespace velmar::reference {

namespace {

// Removes `listed` ([begin, end), in order) from `text`, from the place
// ChangesFrom allows.
// A range flagged in `with_previous` goes only where the one before it goes.
void RemoveListed(std::string& text,
                  const std::vector<std::pair<std::int64_t, std::int64_t>>& listed,
                  const std::vector<bool>& with_previous = {}) {
  std::vector<std::pair<std::size_t, std::size_t>> tags;
  for (const auto& [begin, end] : listed) {
    tags.emplace_back(static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
  }
  const auto omit_from = [&](std::size_t first) {
    std::vector<bool> goes(tags.size());
    for (std::size_t k = 0; k < tags.size(); ++k) {
      const bool linked = k < with_previous.size() && with_previous[k];
      goes[k] = tags[k].first >= first && (!linked || goes[k - 1]);
    }
    std::string result = text;
    for (std::size_t k = tags.size(); k-- > 0;) {
      if (goes[k]) result.erase(tags[k].first, tags[k].second - tags[k].first);
    }
    return result;
  };
  std::string result = omit_from(0);
  if (const std::size_t first = ChangesFrom(text, result); first > 0) result = omit_from(first);
  text = std::move(result);
}

}  // namespace

void OmitEndTags(std::string& text) {
  RemoveListed(text, BuildOutline(text, true).optional_end_tags);
}

void TidyMarkup(std::string& text) {
  const Outline outline = BuildOutline(text, true);
  RemoveListed(text, outline.tidy, outline.tidy_with_previous);
}

}  // namespace velmar::reference
