// BuildOutline: one forward pass of the HTML tokenizer over a page, listing
// what is not plain text and tags (see Outline.h).
//
// Conventions:
//  1. The scan jumps from "<" to "<" (memchr): text between them is never
//     looked at, unless the tokenizer's state makes it text of an element,
//     which is then read as that element's content, to its end tag.
//  2. At each "<" the tokenizer's tag open state decides (13.2.5.6): a
//     letter begins a start tag, "/" and a letter an end tag, "!" a markup
//     declaration, "?" a bogus comment; "</>" is dropped, "</" and another
//     byte begins a bogus comment; anything else leaves the "<" as text.
//  3. A tag is read to its ">" by TagScanner (the attribute states), so its
//     quoted values are passed over whole; a "<" and a letter outside them
//     is a false tag start. A tag the text ends in is tokenized as the text
//     allows and then left: the rest of the text is inside it.
//  4. The tree construction stage is followed only as far as the tokenizer
//     depends on it (Outline.h, convention 2): which elements switch it to
//     text, and whether the current node is foreign; and, for the block
//     edges, as far as BlockEdges follows it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "ActiveFormatting.h"
#include "Attributes.h"
#include "BlockEdges.h"
#include "ByteClasses.h"
#include "ByteScan.h"
#include "CommentKinds.h"
#include "DefaultAttributes.h"
#include "OptionalTags.h"
#include "Outline.h"
#include "PlainValue.h"
#include "TagNames.h"
#include "TagScanner.h"
#include "TagTidying.h"

namespace velmar {
namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

std::string LoweredName(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) c = static_cast<char>(Lowered(c));
  return lowered;
}

template <typename T>
bool OneOf(T name, std::initializer_list<std::type_identity_t<T>> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether `name` (lower case) followed by whitespace, "/" or ">" stands at
// `at`, in any letter case: the end of a tag name as the tokenizer compares
// it with an open element's (an "appropriate end tag").
bool NameAt(std::string_view text, std::size_t at, std::string_view name) {
  return at + name.size() < text.size() && MatchesAt(text, at, name) &&
         EndsTagName(text[at + name.size()]);
}

// The "<" of the first "</name" that ends RCDATA or RAWTEXT content
// beginning at `from`, or kNotFound.
std::size_t FindEndTag(std::string_view text, std::size_t from, std::string_view name) {
  for (std::size_t pos = from; pos < text.size(); ++pos) {
    pos = FindFirstOf(text.data(), pos, text.size(), ByteSet::Of('<'));
    if (pos + 1 < text.size() && text[pos + 1] == '/' && NameAt(text, pos + 2, name)) return pos;
  }
  return kNotFound;
}

// The "<" of the end tag that ends a script's text, which begins at `from`;
// or kNotFound. The script data states (13.2.5.4 to 13.2.5.29), kept to what
// decides where the script ends: "<!--" escapes it, a "<script" inside that
// escapes it twice, and only a "</script" outside the double escape ends it.
std::size_t FindScriptEnd(std::string_view text, std::size_t from) {
  enum class State { kData, kEscaped, kDoubleEscaped } state = State::kData;
  const std::size_t end = text.size();
  int dashes = 0;  // "-" just read, in the escaped states
  std::size_t pos = from;
  while (pos < end) {
    if (state == State::kData) {
      pos = FindFirstOf(text.data(), pos, end, ByteSet::Of('<'));
      if (pos + 1 >= end) break;
      if (text[pos + 1] == '/' && NameAt(text, pos + 2, "script")) return pos;
      if (text.compare(pos + 1, 3, "!--") == 0) {
        state = State::kEscaped;
        dashes = 2;
        pos += 4;
      } else {
        ++pos;
      }
      continue;
    }
    const char c = text[pos];
    if (c == '-') {
      ++dashes;
      ++pos;
      continue;
    }
    if (c == '>' && dashes >= 2) {
      state = State::kData;  // "-->" leaves either escape
      ++pos;
      continue;
    }
    dashes = 0;
    if (c != '<' || pos + 1 >= end) {
      ++pos;
      continue;
    }
    const char next = text[pos + 1];
    if (state == State::kEscaped && next == '/' && NameAt(text, pos + 2, "script")) return pos;
    // "<script" escapes twice, "</script" undoes that; the byte after the
    // name is taken as text.
    const std::size_t name = pos + (next == '/' ? 2 : 1);
    if (state == State::kEscaped && next != '/' && NameAt(text, name, "script")) {
      state = State::kDoubleEscaped;
      pos = name + 7;
    } else if (state == State::kDoubleEscaped && next == '/' && NameAt(text, name, "script")) {
      state = State::kEscaped;
      pos = name + 7;
    } else {
      ++pos;
    }
  }
  return kNotFound;
}

// One past the end of the comment whose "<!--" is at `at` (the comment
// states, 13.2.5.43 to 13.2.5.52): "-->", "--!>", or at once "<!-->" and
// "<!--->"; kNotFound when the text ends first.
std::size_t CommentEnd(std::string_view text, std::size_t at) {
  if (text.compare(at + 4, 1, ">") == 0) return at + 5;
  if (text.compare(at + 4, 2, "->") == 0) return at + 6;
  for (std::size_t pos = at + 4;; pos += 2) {
    pos = text.find("--", pos);
    if (pos == kNotFound) return kNotFound;
    while (pos + 2 < text.size() && text[pos + 2] == '-') ++pos;
    if (text.compare(pos + 2, 1, ">") == 0) return pos + 3;
    if (text.compare(pos + 2, 2, "!>") == 0) return pos + 4;
  }
}

// The value of the attribute `name` (lower case) of the tag [at, end), as
// the tokenizer reads it, if the tag has one. For the few tags whose
// attributes decide the tokenizer's state.
bool AttributeValue(std::string_view text, std::size_t at, std::size_t end, std::string_view name,
                    std::string& value) {
  AttributeReader reader(text, at, end);
  for (Attribute attribute; reader.Next(attribute);) {
    // The first attribute of a name counts; later ones are dropped.
    if (attribute.name.size() == name.size() && MatchesAt(attribute.name, 0, name)) {
      value.assign(attribute.value);
      return true;
    }
  }
  return false;
}

std::string_view AsLower(std::string& value) {
  for (char& c : value) c = static_cast<char>(Lowered(c));
  return value;
}

// Whether the script tag [at, end) is run as JavaScript ("prepare the script
// element", 4.12.1.1): no type and no language, an empty type, a
// JavaScript MIME type essence, or "module".
bool IsJavaScript(std::string_view text, std::size_t at, std::size_t end) {
  std::string value;
  if (AttributeValue(text, at, end, "type", value)) {
    const std::string_view type = TrimmedType(value);
    return value.empty() || IsJavaScriptEssence(type) || SameName(type, "module");
  }
  if (AttributeValue(text, at, end, "language", value) && !value.empty()) {
    return IsJavaScriptEssence("text/" + value);
  }
  return true;
}

// How deep SVG and MathML may nest before the rest of the page is left
// whole (an end tag in them looks at every foreign element open), and how
// many HTML elements an integration point's reading follows.
constexpr std::size_t kDeepestForeign = 256;

class OutlineBuilder {
 public:
  OutlineBuilder(std::string_view text, bool for_extras)
      : text_(text),
        for_extras_(for_extras),
        edges_(outline_.spans, foreign_),
        optional_(text, outline_.optional_end_tags) {}

  Outline Build() {
    const std::size_t end = text_.size();
    std::size_t pos = 0;
    while (pos < end) {
      const std::size_t at = FindFirstOf(text_.data(), pos, end, ByteSet::Of('<'));
      if (at + 1 >= end) break;  // none, or a "<" that ends the text is text
      if (at > pos) Text(text_.substr(pos, at - pos));
      const char next = text_[at + 1];
      if (IsAsciiLetter(next)) {
        pos = StartTag(at);
      } else if (next == '/') {
        if (at + 2 >= end) {
          pos = at;  // "</" that ends the text is text, read once after the loop
          break;
        }
        if (IsAsciiLetter(text_[at + 2])) {
          pos = EndTag(at);
        } else if (text_[at + 2] == '>') {
          if (for_extras_) optional_.Other();
          pos = Add(Span::kMarkup, at, at + 3);  // dropped by the tokenizer
        } else {
          pos = BogusComment(at);
        }
      } else if (next == '!') {
        pos = Declaration(at);
      } else if (next == '?') {
        pos = BogusComment(at);
      } else {
        Text(text_.substr(at, 1));  // a "<" that is text
        pos = at + 1;
      }
      if (edges_.Lost() && pos < end) pos = RestOfPageWhole(pos);
    }
    if (pos < end) Text(text_.substr(pos));  // text after the last tag
    if (for_extras_) optional_.Finish();
    // Elements whose end tag never comes run to the end of the text.
    for (const Open& open : open_) outline_.spans[open.span].end = static_cast<std::int64_t>(end);
    edges_.Finish();
    // Tags that turned out to be edges on both sides need no span; a
    // doctype keeps its own, which tells it from a comment.
    std::erase_if(outline_.spans, [&](const Span& span) {
      return span.kind == Span::kTag && span.sides == 0 &&
             text_[static_cast<std::size_t>(span.begin) + 1] != '!';
    });
    const std::size_t count = outline_.spans.size();
    CursorMemory& memory = outline_.memory;
    memory.pending.reserve(count);
    memory.places.reserve(count);
    memory.text.reserve(count);
    memory.markup.reserve(count);
    memory.webbots.reserve(count);
    memory.false_tags.reserve(count);
    memory.tags.reserve(count);
    return std::move(outline_);
  }

 private:
  // An element span whose end tag has not come yet.
  struct Open {
    std::size_t span;
    std::string end_name;  // the end tag that closes it
    int depth;             // start tags of the same name since, plus one
    std::size_t content;   // where its content begins
    bool exact = false;    // opened by a pre or a listing, not a name that begins "pre"
  };

  bool InForeign() const { return !foreign_.empty() && !foreign_.back().island; }

  // How many bytes of the text may be read from the start of `name`.
  std::size_t Readable(std::string_view name) const {
    return static_cast<std::size_t>(text_.data() + text_.size() - name.data());
  }

  std::size_t Add(Span::Kind kind, std::size_t begin, std::size_t end) {
    Span span;
    span.kind = kind;
    span.begin = static_cast<std::int64_t>(begin);
    span.end = static_cast<std::int64_t>(end);
    outline_.spans.push_back(span);
    return end;
  }

  // Leaves the text from `from` to the end whole, where two readings of the
  // page part there and need not meet again. A pair's start tag before it
  // may have its end tag in that text, which no pass renames: the pair
  // keeps its names.
  std::size_t RestOfPageWhole(std::size_t from) {
    if (for_extras_) optional_.Other();
    auto& tidy = outline_.tidy;
    while (!tidy.empty() && tidy.back().second > static_cast<std::int64_t>(from)) {
      tidy.pop_back();
      outline_.tidy_with_previous.pop_back();
    }
    KeepOpenPairs();
    edges_.Content();
    return Add(Span::kMarkup, from, text_.size());
  }

  // The same from the tag [at, end) on, the tag included: nothing in it is
  // rewritten, not even its quotes.
  std::size_t RestOfPageWholeFromTag(std::size_t at, std::size_t end) {
    false_tag_starts_.clear();
    values_.clear();
    plain_quotes_.clear();
    FinishTag(at, end, 0, false);
    return RestOfPageWhole(at);
  }

  // Keeps the names of pair `k / 2` (an index of kPairNames).
  void KeepPair(int k) { outline_.names_kept |= static_cast<unsigned char>(1u << (k / 2)); }

  // Keeps the names of the pairs whose elements are open.
  void KeepOpenPairs() {
    for (std::size_t k = 0; k < formatting_.size(); ++k) {
      if (!formatting_[k].empty()) KeepPair(static_cast<int>(k));
    }
  }

  // The comments that may go right before the one being read, and what the
  // text before the first of them allows (MayMeet).
  struct GoneRun {
    std::size_t end = kNotFound;  // of the last of them
    bool meets = false;
    bool after_cr = false;
  };

  // Whether the text before a comment at `before` may meet whatever comes
  // after it: it does not end in "<", in "&" and the start of a character
  // reference's name, or in a byte above 127, which may be the start of a
  // character (in gb18030, also the byte before a digit).
  bool TextBeforeMayMeet(std::size_t before) const {
    const auto high = [&](std::size_t k) { return static_cast<unsigned char>(text_[k]) >= 0x80; };
    if (before > 0 && (text_[before - 1] == '<' || high(before - 1))) return false;
    if (before > 1 && high(before - 2)) return false;
    auto in_name = [](char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '#'; };
    while (before > 0 && in_name(text_[before - 1])) --before;
    return before == 0 || text_[before - 1] != '&';
  }

  // Whether the text before the comment [at, end), past those right before
  // it in `run` that go too, may meet the text after it; nor may a CR meet
  // an LF, which would make one line break of two. The text before a run is
  // looked at once, so that a run of comments costs no more than its bytes.
  bool MayMeet(std::size_t at, std::size_t end, GoneRun& run) const {
    if (at != run.end) {
      run.meets = TextBeforeMayMeet(at);
      run.after_cr = at > 0 && text_[at - 1] == '\r';
    }
    return run.meets && !(run.after_cr && end < text_.size() && text_[end] == '\n');
  }

  // The text of the comment [at, end) as the tokenizer reads it.
  std::string_view CommentData(std::size_t at, std::size_t end) const {
    if (end - at <= 6) return {};  // "<!-->", "<!--->"
    const std::size_t close = text_[end - 2] == '!' ? 4 : 3;
    return text_.substr(at + 4, end - close - (at + 4));
  }

  std::size_t BogusComment(std::size_t at) {
    edges_.Token();
    if (for_extras_) optional_.Comment();
    const std::size_t close = FindFirstOf(text_.data(), at + 2, text_.size(), ByteSet::Of('>'));
    return Add(Span::kMarkup, at, std::min(close + 1, text_.size()));
  }

  std::size_t Declaration(std::size_t at) {
    edges_.Token();
    if (text_.compare(at, 4, "<!--") == 0) {
      if (for_extras_) optional_.Comment();
      const std::size_t end = CommentEnd(text_, at);
      Add(Span::kMarkup, at, end == kNotFound ? text_.size() : end);
      // In a template, the table text the browser moves is not followed.
      // Nor in a select, whose content a browser of the newer standard
      // reads as a body's (a table in it moves text out).
      if (end == kNotFound || edges_.InTableText() || edges_.InTemplate() || edges_.InSelect() ||
          !std::all_of(text_.begin() + static_cast<std::ptrdiff_t>(at),
                       text_.begin() + static_cast<std::ptrdiff_t>(end),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return outline_.spans.back().end;
      }
      Span& span = outline_.spans.back();
      span.webbot = MatchesAt(text_, at, "<!--webbot") && MayMeet(at, end, webbot_run_);
      if (span.webbot) webbot_run_.end = end;
      // Right after <pre> or <listing>, a line break that would follow the
      // start tag once the comment has gone (or a reference to one) would be
      // dropped by the browser.
      const bool first_line = at == first_line_at_;
      span.plain_comment = IsPlainComment(CommentData(at, end)) && MayMeet(at, end, plain_run_) &&
                           !(first_line && end < text_.size() &&
                             (text_[end] == '\n' || text_[end] == '\r' || text_[end] == '&'));
      if (span.plain_comment) plain_run_.end = end;
      if (first_line && span.plain_comment) first_line_at_ = end;
      return end;
    }
    if (MatchesAt(text_, at + 2, "doctype")) {
      // To the first ">"; and a tag span, so that the passes know it from a
      // comment, with the sides of a doctype that may come too late.
      const bool first = edges_.Doctype() == 0;
      const std::size_t end = BogusComment(at);
      if (for_extras_) optional_.Doctype(text_.substr(at, end - at), first);
      Add(Span::kTag, at, end);
      outline_.spans.back().sides = edges_.Doctype();
      return end;
    }
    if (text_.compare(at, 9, "<![CDATA[") == 0 && !foreign_.empty()) {
      if (for_extras_) optional_.Other();
      const std::size_t close = text_.find("]]>", at + 9);
      edges_.Content();
      if (InForeign()) return Add(Span::kMarkup, at, close == kNotFound ? text_.size() : close + 3);
      // Convention 3: a bogus comment to the first ">" or a CDATA section to
      // "]]>" (or the end), depending on the node the parser is at.
      if (close == kNotFound) return RestOfPageWhole(at);
      const std::size_t first_end = text_.find('>', at + 9) + 1;
      if (text_.find('<', first_end) < close + 3) return RestOfPageWhole(at);
      return Add(Span::kMarkup, at, close + 3);
    }
    return BogusComment(at);
  }

  // Reads the tag at `at` to its end, and notes the false tag starts in it
  // (anywhere in it: a "<" in a value starts no tag either), to be listed
  // once the tag's own spans are (FinishTag), in order. Returns
  // one past its ">"; `closed` false when the text ends first.
  std::size_t ReadTag(std::size_t at, TagScanner& scanner, bool& closed) {
    const std::size_t end = text_.size();
    scanner.Reset(text_, at);
    // Until the first quote, the first ">" ends the tag; most tags have
    // none, and are read in this one scan.
    std::size_t pos = at + 1;
    while (true) {
      pos = FindFirstOf(text_.data(), pos, end, ByteSet::Of('>', '<', '"', '\''));
      if (pos >= end || text_[pos] == '"' || text_[pos] == '\'') break;
      if (text_[pos] == '>') {
        closed = true;
        return pos + 1;
      }
      NoteFalseTagStart(pos);
      ++pos;
    }
    for (QuotedValue value; scanner.Next(value);) {
      const ValueBytes bytes = ClassifyValue(text_, value.open + 1, value.close);
      if (bytes.matters) {
        values_.emplace_back(value.open, value.close + 1);
      } else if (IsPlain(text_, value, bytes)) {
        plain_quotes_.push_back(static_cast<std::int64_t>(value.open));
      }
    }
    const std::size_t tag_end = scanner.end();
    closed = scanner.how() == TagScanner::End::kClosed;
    // A tag that holds a single quote anywhere keeps all its quotes.
    if (!plain_quotes_.empty() && std::memchr(text_.data() + at, '\'', tag_end - at) != nullptr) {
      plain_quotes_.clear();
    }
    for (; pos < tag_end; ++pos) {
      pos = FindFirstOf(text_.data(), pos, tag_end, ByteSet::Of('<'));
      if (pos >= tag_end) break;
      NoteFalseTagStart(pos);
    }
    return tag_end;
  }

  // Notes the "<" at `pos`, inside a tag, if it looks like a tag's start.
  void NoteFalseTagStart(std::size_t pos) {
    const std::size_t end = text_.size();
    if (pos + 1 >= end) return;
    const char next = text_[pos + 1];
    // "<!" too: looking back from the tag's ">", a "<!DOCTYPE" in it
    // would read as a doctype, which is a block edge.
    if (IsAsciiLetter(next) || next == '!' ||
        (next == '/' && pos + 2 < end && IsAsciiLetter(text_[pos + 2]))) {
      false_tag_starts_.push_back(pos);
    }
  }

  // Lists the spans of the tag [at, end) after its elements': the sides
  // of a block element's tag that join (convention 5 to 8 of Outline.h),
  // then the false tag starts in it. Returns the tag span's index, or
  // kNotFound when the tag needs none.
  std::size_t FinishTag(std::size_t at, std::size_t end, unsigned char sides, bool table) {
    std::size_t tag = kNotFound;
    // Looking back from the ">" of a tag with false starts in it reaches one
    // of them, not the tag's own "<": no edge can be told there.
    const unsigned char own = false_tag_starts_.empty() ? 0 : Span::kJoinsAfter;
    sides |= own;
    if (for_extras_ && tag_closed_ && !name_alone_ && !NothingToTidy(text_, at, end)) {
      const bool start = text_[at + 1] != '/';
      TidyTag(text_, at, end, start && slash_counts_, outline_.tidy, outline_.tidy_with_previous);
    }
    slash_counts_ = false;
    tag_closed_ = false;
    name_alone_ = false;
    if (sides != 0 && !table && edges_.DeferTag(at, end, sides, own)) {
      // Most tags in tables: their sides join only if the table moves
      // something out, known once it closes.
    } else if (sides != 0 || table) {
      tag = outline_.spans.size();
      Add(Span::kTag, at, end);
      outline_.spans.back().sides = sides;
      if (table) edges_.TableTag(tag);
    }
    edges_.TagSpan(tag == kNotFound ? BlockEdges::kNone : tag, own);
    join_next_ = false;
    // The false starts and the values, in order: a "<" may lie in a value.
    std::size_t next_value = 0;
    for (const std::size_t pos : false_tag_starts_) {
      for (; next_value < values_.size() && values_[next_value].first < pos; ++next_value) {
        Add(Span::kValue, values_[next_value].first, values_[next_value].second);
      }
      Add(Span::kFalseTagStart, pos, pos + 1);
    }
    for (; next_value < values_.size(); ++next_value) {
      Add(Span::kValue, values_[next_value].first, values_[next_value].second);
    }
    false_tag_starts_.clear();
    values_.clear();
    for (const std::int64_t quote : plain_quotes_) outline_.plain_quotes.push_back(quote);
    plain_quotes_.clear();
    return tag;
  }

  // Text between tags. Where formatting elements wait (ActiveFormatting.h),
  // whitespace alone is no whitespace at a block edge: the tags either side
  // join it (Reconstruction).
  void Text(std::string_view text) {
    if (for_extras_) {
      const auto begin = static_cast<std::int64_t>(text.data() - text_.data());
      ListForExtras(begin, text);
      const bool words =
          std::any_of(text.begin(), text.end(), [](char c) { return !IsHtmlWhitespace(c); });
      if (foreign_.empty()) {
        optional_.Text(words, active_.Waiting());
      } else {
        optional_.Other();
      }
    }
    if (active_.Waiting()) {
      const bool words =
          std::any_of(text.begin(), text.end(), [](char c) { return !IsHtmlWhitespace(c); });
      if (!words) join_next_ = true;
      if (!InForeign() && !edges_.InSelect() && (words || !edges_.InTableMode())) {
        if (words) edges_.ElementsOpenedForText();
        active_.Reconstructed();
      }
    }
    edges_.Text(text);
  }

  // Whether an element whose whitespace shows (pre, listing) is open.
  bool WhitespaceShows() const {
    return std::any_of(open_.begin(), open_.end(), [&](const Open& open) {
      return (outline_.spans[open.span].element & Span::kWhitespaceShows) != 0;
    });
  }

  // What the extras list of the text at `begin`, in one look at its bytes:
  // its "&" bytes (References), and for Tidy, outside pre, listing, SVG
  // and MathML, its runs of whitespace. Such a run keeps its first byte,
  // and, at the text's end, its last two: the bytes that a comment or a tag
  // either side meets stay as they are (whether a comment may go is judged
  // by them: a CR before it, an LF after it, a byte above 127 among the two
  // before it).
  void ListForExtras(std::int64_t begin, std::string_view text) {
    const bool tidy = foreign_.empty() && !WhitespaceShows();
    const std::size_t size = text.size();
    // The page's bytes after the text may be read too.
    const std::size_t readable = Readable(text);
    for (std::size_t k = FindByteOrWhitespacePair(text.data(), 0, size, readable, '&'); k < size;
         k = FindByteOrWhitespacePair(text.data(), k, size, readable, '&')) {
      if (text[k] == '&') {
        const std::int64_t at = begin + static_cast<std::int64_t>(k);
        outline_.text_ampersands.emplace_back(at, at + 1);
        ++k;
        continue;
      }
      std::size_t run_end = k + 2;
      while (run_end < size && IsHtmlWhitespace(text[run_end])) ++run_end;
      const std::size_t keep_to =
          run_end == size ? run_end - std::min<std::size_t>(2, run_end - k) : run_end;
      if (tidy && keep_to > k + 1) {
        outline_.tidy.emplace_back(begin + static_cast<std::int64_t>(k + 1),
                                   begin + static_cast<std::int64_t>(keep_to));
        outline_.tidy_with_previous.push_back(false);
      }
      k = run_end;
    }
  }

  // The sides of an HTML tag of a block element that join for the elements
  // waiting: on its left after whitespace alone that they waited at, on its
  // right when they wait after it.
  unsigned char Reconstruction(TagName name, unsigned char sides) {
    if (!Has(name, kBlock)) return sides;
    if (join_next_) sides |= Span::kJoinsBefore;
    if (active_.Waiting()) sides |= Span::kJoinsAfter;
    return sides;
  }

  // Closes the foreign elements the block edges' stack has closed.
  void CloseForeign() {
    if (edges_.ForeignLimit() < foreign_.size()) foreign_.resize(edges_.ForeignLimit());
  }

  // Whether the tag [at, end) was written self-closing ("<rect/>").
  bool SelfClosing(std::size_t at, std::size_t end) {
    if (end < at + 3 || text_[end - 1] != '>' || text_[end - 2] != '/') return false;
    TagScanner scanner(text_, at);
    scanner.SkipToEnd();
    return scanner.self_closing();
  }

  std::size_t StartTag(std::size_t at) {
    TagScanner scanner;
    bool closed = false;
    const std::size_t end = ReadTag(at, scanner, closed);
    tag_closed_ = closed;
    if (!closed) {
      if (for_extras_) optional_.Other();
      FinishTag(at, end, 0, false);
      return text_.size();  // the rest of the text is inside the tag
    }
    const std::string_view name = scanner.name();  // in any letter case
    name_alone_ = name.data() + name.size() + 1 == text_.data() + end;
    const TagName id = LookUpTagName(name, Readable(name));
    if (id == TagName::kP && !outline_.aligned_paragraphs) {
      const std::string_view tag = text_.substr(at, end - at);
      for (std::size_t k = 2; k < tag.size() && !outline_.aligned_paragraphs; ++k) {
        outline_.aligned_paragraphs = MatchesAt(tag, k, "align");
      }
    }
    // At a MathML text integration point, <mglyph> and <malignmark> are
    // MathML still (13.2.6, the tree construction dispatcher).
    const bool math_glyph = !InForeign() && !foreign_.empty() && !foreign_.back().svg &&
                            foreign_.back().html_open.empty() &&
                            foreign_.back().name != "annotation-xml" &&
                            (SameName(name, "mglyph") || SameName(name, "malignmark"));
    if (InForeign() || math_glyph) {
      // The start tags that end foreign content (13.2.6.5); <font> only
      // with a color, face or size attribute.
      std::string value;
      const bool breaks_out =
          (!math_glyph && Has(id, kBreaksForeign)) ||
          (id == TagName::kFont && (AttributeValue(text_, at, end, "color", value) ||
                                    AttributeValue(text_, at, end, "face", value) ||
                                    AttributeValue(text_, at, end, "size", value)));
      if (breaks_out && !math_glyph) {
        LeaveForeignContent();
      } else {
        if (for_extras_) optional_.Other();
        edges_.Content();
        OpenElementSpans(at, end, name, id);
        // No HTML element's: a block name here makes no edge.
        slash_counts_ = true;
        FinishTag(at, end, Has(id, kBlock) ? Span::kJoinsBefore | Span::kJoinsAfter : 0, false);
        if (!SelfClosing(at, end)) {
          // The namespace of the element it is in; <svg> is SVG's in
          // MathML only right in an annotation-xml (elsewhere a MathML
          // element of that name).
          const bool svg = foreign_.back().svg ||
                           (id == TagName::kSvg && foreign_.back().name == "annotation-xml");
          std::string encoding;
          const bool island =
              math_glyph ? false
              : svg      ? Has(id, kSvgIsland)
                         : Has(id, kMathIsland) ||
                          (id == TagName::kAnnotationXml &&
                           AttributeValue(text_, at, end, "encoding", encoding) &&
                           OneOf(AsLower(encoding), {"text/html", "application/xhtml+xml"}));
          foreign_.push_back({LoweredName(name), svg, island});
          if (foreign_.size() > kDeepestForeign) return RestOfPageWhole(end);
        }
        return end;
      }
    }
    if (!foreign_.empty()) IslandStartTag(name, id);
    if (Has(id, kBlock)) active_.BlockTag(id, true);
    unsigned char sides = edges_.StartTag(id);
    if (for_extras_) {
      if (foreign_.empty() && !edges_.InTemplate() && !edges_.Lost() && id != TagName::kTemplate) {
        optional_.StartTag(at, id, name, edges_.InSelect());
      } else {
        optional_.Other();
      }
    }
    if (const int k = FormattingIndex(id); k >= 0) FormattingStart(k);
    if (Has(id, kFormatting)) active_.Opened(id);
    sides = Reconstruction(id, sides);
    CloseForeign();
    if (edges_.InSelect() && Has(id, kSelectBreaker)) {
      // In a select, a parser of the HTML standard before 2025 drops this
      // tag and reads on as markup (a <script> in it runs past its end
      // tag); one that follows the standard's newer select reads an element
      // whose content is text, or SVG or MathML. The two readings part here
      // and need not meet again: the page reads the same both ways only as
      // it is.
      FinishTag(at, end, sides, false);
      return RestOfPageWhole(end);
    }
    if (id == TagName::kSelect && edges_.InTemplate()) {
      // The block edges do not follow what a template holds: the select
      // rule above cannot tell where this select's content ends.
      FinishTag(at, end, sides, false);
      return RestOfPageWhole(end);
    }
    if (id == TagName::kFrameset) {
      // Where a browser takes it (no content before it), it reads every
      // later start tag but <frame> and <noframes> as nothing: an <xmp>, a
      // <title> or a <textarea> holds no text there, and a "<!--" after one
      // begins a comment. Where it does not, it reads on as before.
      FinishTag(at, end, sides, false);
      return RestOfPageWhole(end);
    }
    if (id == TagName::kSvg || id == TagName::kMath) {
      slash_counts_ = true;
      FinishTag(at, end, sides, false);
      if (!SelfClosing(at, end)) {
        foreign_.push_back({std::string(NameOf(id)), id == TagName::kSvg, false});
        edges_.ForeignRoot(foreign_.size() - 1);
        if (foreign_.size() > kDeepestForeign) return RestOfPageWhole(end);
      }
      return end;
    }
    if (for_extras_ && (id == TagName::kScript || id == TagName::kStyle || id == TagName::kLink ||
                        id == TagName::kForm || id == TagName::kMeta)) {
      outline_.attribute_tags.emplace_back(static_cast<std::int64_t>(at),
                                           static_cast<std::int64_t>(end));
    }
    if (Has(id, kTextElement)) return TextElement(at, end, NameOf(id), sides);
    OpenElementSpans(at, end, name, id);
    FinishTag(at, end, sides, id == TagName::kTable);
    return end;
  }

  // An element whose content is text, from its start tag [at, end): the
  // element's span, the text's span, and the end tag next.
  std::size_t TextElement(std::size_t at, std::size_t end, std::string_view name,
                          unsigned char sides) {
    unsigned char element = Span::kTextContent;
    if (OneOf(name, {"textarea", "xmp", "plaintext"})) element |= Span::kWhitespaceShows;
    if (name == "script") element |= Span::kScript;
    const std::size_t element_span = outline_.spans.size();
    Add(Span::kElement, at, text_.size());
    outline_.spans.back().element = element;
    plain_quotes_.clear();  // the quote pass leaves the element whole, tags and all
    FinishTag(at, end, sides, false);
    std::size_t content_end = kNotFound;
    if (name == "script") {
      content_end = FindScriptEnd(text_, end);
    } else if (name != "plaintext") {
      content_end = FindEndTag(text_, end, name);
    }
    const std::size_t text_end = content_end == kNotFound ? text_.size() : content_end;
    const std::size_t text_span = outline_.spans.size();
    Add(Span::kText, end, text_end);
    // With scripting off, a browser reads a noscript's text as markup:
    // read either way, the text reads the same only as it was.
    if (name == "noscript") {
      Add(Span::kMarkup, end, text_end);
      // Read as markup, an end tag in it may close a pair's element open
      // around it.
      if (text_.substr(end, text_end - end).find("</") != std::string_view::npos) KeepOpenPairs();
    } else if (name == "style") {
      StyleStrings(end, text_end);
    }
    if (name == "script") {
      const bool collapsible = IsJavaScript(text_, at, end) &&
                               std::memchr(text_.data() + end, '`', text_end - end) == nullptr;
      outline_.spans[element_span].collapsible = collapsible;
      outline_.spans[text_span].collapsible = collapsible;
    }
    if (content_end == kNotFound) return text_.size();
    text_end_ = content_end;
    open_.push_back({element_span, std::string(name), 1, end});
    return content_end;
  }

  // The strings of the style sheet [begin, end) as markup, whole to every
  // pass (CSS Syntax 3, 4.3): a blank or a line break in a string is part of
  // its value, and one that ends a string unclosed ends it. Comments are passed over, so a quote in
  // one opens nothing; an escape outside a string ("\\ " in a name) is kept with the byte it
  // escapes.
  void StyleStrings(std::size_t begin, std::size_t end) {
    std::size_t pos = begin;
    while (pos < end) {
      pos = FindFirstOf(text_.data(), pos, end, ByteSet::Of('/', '"', '\'', '\\'));
      if (pos >= end) return;
      const char c = text_[pos];
      if (c == '/') {
        if (pos + 1 < end && text_[pos + 1] == '*') {
          const std::size_t close = text_.substr(0, end).find("*/", pos + 2);
          pos = close == kNotFound ? end : close + 2;
        } else {
          ++pos;
        }
      } else if (c == '\\') {
        // "\ " escapes the blank; "\" and a line break is no escape, and
        // would become one if the line break went.
        if (pos + 1 < end && IsHtmlWhitespace(text_[pos + 1])) {
          const std::size_t after = text_.compare(pos + 1, 2, "\r\n") == 0 ? pos + 3 : pos + 2;
          Add(Span::kMarkup, pos, std::min(after, end));
          pos = after;
        } else {
          pos += 2;
        }
      } else {
        const std::size_t open = pos++;
        while (pos < end && text_[pos] != c && text_[pos] != '\n' && text_[pos] != '\r' &&
               text_[pos] != '\f') {
          // An escape; "\\" and CR LF continue the string on the next line.
          pos += text_.compare(pos, 3, "\\\r\n") == 0 ? 3 : text_[pos] == '\\' ? 2 : 1;
        }
        pos = std::min(pos, end);
        if (pos < end) {
          // The closing quote, or the line break that ends the string
          // unclosed: without it the string would run on.
          pos += text_.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        }
        Add(Span::kMarkup, open, pos);
      }
    }
  }

  // The element spans a start tag opens: pre (and names that begin so) and
  // listing show their whitespace; names that begin "textarea" or "script"
  // are left whole as those elements are.
  void OpenElementSpans(std::size_t at, std::size_t end, std::string_view name, TagName id) {
    using enum TagName;
    if (id == kPre || id == kListing) first_line_at_ = end;
    // Only names that begin "pre", "listing", "textarea" or "script".
    const unsigned char first = name.empty() ? 0 : Lowered(name[0]);
    if (first != 'p' && first != 'l' && first != 't' && first != 's') return;
    unsigned char element = Span::kNone;
    std::string_view end_name;
    if (MatchesAt(name, 0, "pre") || id == kListing) {
      element = Span::kWhitespaceShows;
      end_name = id == kListing ? "listing" : "pre";
    } else if (MatchesAt(name, 0, "textarea")) {
      element = Span::kWhitespaceShows;
      end_name = "textarea";
    } else if (MatchesAt(name, 0, "script")) {
      element = Span::kScript;
      end_name = "script";
    }
    if (element == Span::kNone) return;
    // Nested ones end with the outermost.
    for (Open& open : open_) {
      if (open.end_name == end_name) {
        ++open.depth;
        return;
      }
    }
    const std::size_t span = outline_.spans.size();
    Add(Span::kElement, at, text_.size());
    outline_.spans.back().element = element;
    open_.push_back({span, std::string(end_name), 1, end, OneOf(id, {kPre, kListing, kTextarea})});
  }

  std::size_t EndTag(std::size_t at) {
    TagScanner scanner;
    bool closed = false;
    const std::size_t end = ReadTag(at, scanner, closed);
    tag_closed_ = closed;
    if (!closed) {
      // The page ends in the tag: whole, since what follows its name
      // decides whether a text element's text takes it as text ("</style"
      // does, "</style " does not).
      return RestOfPageWholeFromTag(at, end);
    }
    const std::string_view name = scanner.name();  // in any letter case
    name_alone_ = name.data() + name.size() + 1 == text_.data() + end;
    const TagName id = LookUpTagName(name, Readable(name));
    bool html = true;                // an HTML element's end tag
    std::size_t island = kNotFound;  // the integration point whose HTML reads it
    if (InForeign() && (id == TagName::kBr || id == TagName::kP)) {
      LeaveForeignContent();
      if (!foreign_.empty()) island = foreign_.size() - 1;  // read as HTML in the point
    } else if (at == text_end_) {
      // The end tag that ends a text element's text closes that element,
      // the current node, and nothing else.
    } else if (!foreign_.empty() && (InForeign() || foreign_.back().html_open.empty())) {
      // The current node is foreign (an integration point with no HTML open
      // in it is too): the end tag closes the innermost foreign element of
      // its name, down to where HTML lies between; with none, it is read as
      // HTML there.
      // The outermost foreign element of that name, if any.
      const auto named = std::find_if(foreign_.begin(), foreign_.end(),
                                      [&](const auto& f) { return SameName(name, f.name); });
      const auto outermost_named = static_cast<std::size_t>(named - foreign_.begin());
      for (std::size_t k = foreign_.size(); k-- > 0;) {
        const ForeignElement& element = foreign_[k];
        const bool named_below = element.island && element.uncertain && outermost_named <= k;
        if (named_below) {
          // Whether HTML lies between, and so whether the end tag closes
          // what it names, is not known: read either way, the rest of the
          // page reads the same only as it is.
          return RestOfPageWholeFromTag(at, end);
        }
        if (element.island && (!element.html_open.empty() || element.uncertain)) {
          island = k;
          break;
        }
        if (SameName(name, element.name)) {
          foreign_.resize(k);
          edges_.ForeignClosed(k);
          html = false;
          break;
        }
      }
    } else if (!foreign_.empty()) {
      island = foreign_.size() - 1;  // HTML is open in the integration point
    }
    if (island != kNotFound) IslandEndTag(island, name, id);
    // (A pair's end tag counts whatever is open: renamed one call at a time,
    // <i> before an </em> not yet renamed would not pair, and this reading
    // must not change; the pair keeps its names.)
    const int pair = FormattingIndex(id);
    if (html && island == kNotFound && !foreign_.empty() && Has(id, kFormatting) &&
        (pair >= 0 || active_.IsOpen(id))) {
      if (pair >= 0) KeepPair(pair);
      // Read by the HTML rules from SVG or MathML, the end tag of a
      // formatting element open outside it closes the foreign elements
      // too, unless a scope's bound lies between, which the block edges
      // cannot tell: the rest of the page reads the same both ways only as
      // it is.
      return RestOfPageWholeFromTag(at, end);
    }
    unsigned char sides = 0;
    if (html) {
      if (Has(id, kBlock)) active_.BlockTag(id, false);
      sides = edges_.EndTag(id);
      if (for_extras_) {
        if (island == kNotFound && foreign_.empty() && !edges_.InTemplate() && !edges_.Lost() &&
            id != TagName::kTemplate) {
          optional_.EndTag(at, end, id, name, edges_.Closed(), edges_.InSelect(),
                           edges_.ContentBegun() && !edges_.InTable());
        } else {
          optional_.Other();
        }
      }
      FormattingEnd(id);
      if (Has(id, kFormatting)) active_.Closed(id);
      sides = Reconstruction(id, sides);
      CloseForeign();
    } else {
      if (for_extras_) optional_.Other();
      edges_.Content();
      if (Has(id, kBlock)) sides = Span::kJoinsBefore | Span::kJoinsAfter;  // no HTML element's
    }
    for (std::size_t k = open_.size(); k-- > 0;) {
      Open& open = open_[k];
      if (!SameName(name, open.end_name)) continue;
      // A </pre> the tree builder ignores (no pre in scope, as inside a
      // table's cell) leaves the pre open.
      if (open.exact && !(html && edges_.Closed())) break;
      if (--open.depth > 0) continue;
      Span& span = outline_.spans[open.span];
      span.end = static_cast<std::int64_t>(end);
      if ((span.element & Span::kTextContent) != 0) plain_quotes_.clear();
      if (id == TagName::kScript && !(span.element & Span::kTextContent)) {
        // A script in SVG or MathML holds markup, run all the same.
        span.collapsible =
            IsJavaScript(text_, static_cast<std::size_t>(span.begin), open.content) &&
            std::memchr(text_.data() + open.content, '`', at - open.content) == nullptr;
      }
      open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(k));
      break;
    }
    FinishTag(at, end, sides, false);
    return end;
  }

  // The names of the three pairs: b, strong, i, em, s, strike as 0 to 5, a
  // pair's short name first; -1 for any other.
  static constexpr std::array<TagName, 6> kPairNames = {
      TagName::kB, TagName::kStrong, TagName::kI, TagName::kEm, TagName::kS, TagName::kStrike};
  static int FormattingIndex(TagName name) {
    // Looked up for every tag: a table by name.
    static constexpr std::array<signed char, static_cast<std::size_t>(TagName::kCount)> kIndex =
        [] {
          std::array<signed char, static_cast<std::size_t>(TagName::kCount)> index{};
          index.fill(-1);
          for (std::size_t k = 0; k < kPairNames.size(); ++k) {
            index[static_cast<std::size_t>(kPairNames[k])] = static_cast<signed char>(k);
          }
          return index;
        }();
    return kIndex[static_cast<std::size_t>(name)];
  }

  // A start tag of a pair's name. A browser keeps at most three like
  // elements open in its list (Noah's Ark): once both names are one, a
  // fourth would drop another than it does now.
  void FormattingStart(int k) {
    std::vector<std::uint64_t>& own = formatting_[static_cast<std::size_t>(k)];
    const std::vector<std::uint64_t>& others = formatting_[static_cast<std::size_t>(k ^ 1)];
    if (!others.empty() && own.size() + others.size() >= 3) {
      KeepPair(k);
    }
    own.push_back(++opened_);
  }

  // An end tag of a pair's name closes the latest element of that name; it
  // would close the latest of either name once both are one.
  void FormattingEnd(TagName name) {
    const int k = FormattingIndex(name);
    if (k < 0) return;
    const int other = k ^ 1;
    std::vector<std::uint64_t>& own = formatting_[static_cast<std::size_t>(k)];
    const std::vector<std::uint64_t>& others = formatting_[static_cast<std::size_t>(other)];
    if (!others.empty() && (own.empty() || others.back() > own.back())) {
      KeepPair(k);
    }
    if (!own.empty()) own.pop_back();
  }

  // HTML inside an integration point of SVG or MathML. The point's own end
  // tag ends it only while no HTML element is open in it: otherwise a
  // browser reads that end tag by the HTML rules, which stop at the point
  // (it is special) and ignore it. So the tokenizer follows the HTML
  // elements open in each point (ForeignElement::html_open) by the
  // standard's rules for them (13.2.6.4.7), as far as they decide what is
  // open: void elements and the tags the tree builder drops are never open,
  // elements whose content is text close at the end tag their text ends
  // at, and a start tag that closes a paragraph or an item closes it here
  // too. What it does not follow (the adoption agency past a block, a copy
  // of a formatting element the next text would open, forms, selects,
  // templates) makes the point uncertain: if its end is then in question,
  // the rest of the page is left whole (EndTag).
  static bool IsVoid(TagName id, std::string_view name) {
    using enum TagName;
    if (OneOf(id,
              {kBase, kBasefont, kBgsound, kBr, kCol, kEmbed, kFrame, kHr, kImg, kLink, kMeta})) {
      return true;
    }
    for (const std::string_view other :
         {"area", "image", "input", "keygen", "param", "source", "track", "wbr"}) {
      if (SameName(name, other)) return true;
    }
    return false;
  }

  // The special category of HTML elements (13.2.4.2), of those a point can
  // hold open.
  static bool IsSpecial(const ForeignElement::Html& element) {
    using enum TagName;
    return (Has(element.id, kBlock | kBoundOrSelect) &&
            !OneOf(element.id, {kLegend, kOption, kOptgroup})) ||
           element.name == "button";
  }

  // Pops the point's HTML elements from `k` up, and the foreign elements
  // open inside them. A formatting element popped above `k` would be
  // opened again by the next text.
  void PopHtml(std::size_t island, std::size_t k) {
    std::vector<ForeignElement::Html>& open = foreign_[island].html_open;
    for (std::size_t j = k + 1; j < open.size(); ++j) {
      if (Has(open[j].id, kFormatting)) foreign_[island].uncertain = true;
    }
    open.resize(k);
    if (foreign_.size() > island + 1) {
      foreign_.resize(island + 1);
      edges_.ForeignClosed(island + 1);
    }
  }

  // The innermost open element of the point for which `matches` holds,
  // looking no further than one for which `stops` does; kNotFound if none.
  template <typename Matches, typename Stops>
  std::size_t FindHtml(std::size_t island, Matches matches, Stops stops) const {
    const std::vector<ForeignElement::Html>& open = foreign_[island].html_open;
    for (std::size_t k = open.size(); k-- > 0;) {
      if (matches(open[k])) return k;
      if (stops(open[k])) return kNotFound;
    }
    return kNotFound;
  }

  // "Close a p element" where one is in button scope.
  void CloseParagraph(std::size_t island) {
    using enum TagName;
    const std::size_t k = FindHtml(
        island, [](const auto& element) { return element.id == kP; },
        [](const auto& element) {
          return OneOf(element.id, {kApplet, kMarquee, kObject, kTable, kTemplate}) ||
                 element.name == "button";
        });
    if (k != kNotFound) PopHtml(island, k);
  }

  // An HTML start tag in the innermost point (foreign_.back()).
  void IslandStartTag(std::string_view name, TagName id) {
    using enum TagName;
    const std::size_t island = foreign_.size() - 1;
    std::vector<ForeignElement::Html>& open = foreign_[island].html_open;
    const auto named = [&](std::string_view other) {
      return [other](const auto& element) { return element.name == other; };
    };
    const auto never = [](const auto&) { return false; };
    if (id == kSvg || id == kMath || OneOf(id, {kHtml, kHead, kBody, kFrameset}) ||
        Has(id, kTablePart)) {
      return;  // a foreign root of its own, or a tag dropped here
    }
    if (OneOf(id, {kForm, kSelect, kTemplate, kNobr}) ||
        (SameName(name, "a") && FindHtml(island, named("a"), never) != kNotFound) ||
        (!open.empty() && (SameName(name, "rb") || SameName(name, "rp") || SameName(name, "rt") ||
                           SameName(name, "rtc")))) {
      foreign_[island].uncertain = true;
    }
    if (id == kTable && FindHtml(island, named("p"), never) != kNotFound) {
      foreign_[island].uncertain = true;  // closes it in no-quirks mode only
    }
    const bool closes_paragraph =
        (Has(id, kBlock) && !OneOf(id, {kBr, kLegend, kOption, kOptgroup, kFrame, kTable})) ||
        id == kHr;
    if (id == kLi || id == kDd || id == kDt) {
      const std::size_t k = FindHtml(
          island,
          [id](const auto& element) {
            return id == kLi ? element.id == kLi : element.id == kDd || element.id == kDt;
          },
          [](const auto& element) {
            return IsSpecial(element) && !OneOf(element.id, {kAddress, kDiv, kP});
          });
      if (k != kNotFound) PopHtml(island, k);
    }
    if (closes_paragraph) CloseParagraph(island);
    if (Has(id, kHeading) && !open.empty() && Has(open.back().id, kHeading)) {
      PopHtml(island, open.size() - 1);
    }
    if (SameName(name, "button")) {
      const std::size_t k = FindHtml(island, named("button"), [](const auto& element) {
        return OneOf(element.id, {kApplet, kMarquee, kObject, kTable, kTemplate});
      });
      if (k != kNotFound) PopHtml(island, k);
    }
    if ((id == kOption || id == kOptgroup) && !open.empty() && open.back().id == kOption) {
      PopHtml(island, open.size() - 1);
    }
    if (Has(id, kTextElement) || IsVoid(id, name)) return;
    if (open.size() >= kDeepestForeign) {
      // Past this depth the rules that look through what is open would cost
      // more than the page's length: not followed.
      foreign_[island].uncertain = true;
      return;
    }
    open.push_back({LoweredName(name), id});
  }

  // An HTML end tag read in point `island`: what it closes there.
  void IslandEndTag(std::size_t island, std::string_view name, TagName id) {
    using enum TagName;
    const auto same = [name](const auto& element) { return SameName(name, element.name); };
    std::size_t k = kNotFound;
    if (id == kBr) return;  // read as <br>
    // Read from foreign content inside the point, past another point (which
    // bounds every scope and is special), it closes nothing.
    for (std::size_t j = island + 1; j < foreign_.size(); ++j) {
      if (foreign_[j].island) return;
    }
    // Which element this end tag closes decides what is foreign after it,
    // so a pair's names stay as they are: renamed one call at a time, a
    // renamed <i> before an </em> not yet renamed would close nothing.
    if (const int pair = FormattingIndex(id); pair >= 0) {
      KeepPair(pair);
    }
    if (Has(id, kFormatting)) {
      // The adoption agency: simple only with no special element inside.
      k = FindHtml(island, same, [](const auto&) { return false; });
      if (k == kNotFound) return;
      const std::vector<ForeignElement::Html>& open = foreign_[island].html_open;
      for (std::size_t j = k + 1; j < open.size(); ++j) {
        if (IsSpecial(open[j])) {
          foreign_[island].uncertain = true;
          return;
        }
      }
    } else if (Has(id, kBlock | kBoundOrSelect) || SameName(name, "button")) {
      // Closed if in scope (the point bounds it), with what is open inside.
      k = FindHtml(
          island,
          [&](const auto& element) {
            return Has(id, kHeading) ? Has(element.id, kHeading) : same(element);
          },
          [id](const auto& element) {
            return OneOf(element.id, {kApplet, kMarquee, kObject, kTable, kTemplate}) ||
                   (id == kLi && OneOf(element.id, {kOl, kUl})) ||
                   (id == kP && element.name == "button");
          });
    } else {
      k = FindHtml(island, same, [](const auto& element) { return IsSpecial(element); });
    }
    if (k != kNotFound) PopHtml(island, k);
  }

  // Back to HTML: to the nearest integration point, or out of all foreign
  // elements.
  void LeaveForeignContent() {
    while (InForeign()) foreign_.pop_back();
    edges_.ForeignClosed(foreign_.size());
  }

  std::string_view text_;
  bool for_extras_;
  Outline outline_;
  std::vector<ForeignElement> foreign_;  // innermost last; empty in HTML
  BlockEdges edges_;
  // The end tags that may go, for the extras only.
  OptionalTags optional_;
  bool slash_counts_ = false;  // the tag being finished is SVG's or MathML's
  bool tag_closed_ = false;    // and ends with its ">"
  bool name_alone_ = false;    // and is a name alone ("<p>", "</li>")
  ActiveFormatting active_{edges_};
  bool join_next_ = false;  // whitespace alone since the last tag, where elements waited
  std::vector<Open> open_;
  // For Outline::names_kept: the open formatting elements of the three
  // pairs, by name, each as the order in which it opened (13.2.4.3, the
  // list of active formatting elements, without its markers and Noah's
  // Ark).
  std::array<std::vector<std::uint64_t>, 6> formatting_;
  std::uint64_t opened_ = 0;
  std::size_t text_end_ = kNotFound;           // where the last text element's end tag begins
  std::size_t first_line_at_ = kNotFound;      // where a <pre>'s or <listing>'s content begins
  GoneRun webbot_run_;                         // of webbot comments
  GoneRun plain_run_;                          // of plain comments
  std::vector<std::size_t> false_tag_starts_;  // of the tag just read
  std::vector<std::pair<std::size_t, std::size_t>> values_;  // its value spans
  std::vector<std::int64_t> plain_quotes_;                   // and Outline::plain_quotes
};

}  // namespace

Outline BuildOutline(std::string_view text, bool for_extras) {
  return OutlineBuilder(text, for_extras).Build();
}

}  // namespace velmar
