// ReadPage: a parsed page as a flat list of items; see Reading.h.

#include "Reading.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "CommentKinds.h"
#include "DefaultAttributes.h"
#include "MetaCharset.h"
#include "TagBoundaries.h"

namespace velmar::verify {
namespace {

bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = Lower(c);
  return lowered;
}

// Runs of blanks (byte 32) as one blank, appended to `out`.
void AppendCollapsingBlanks(std::string& out, std::string_view text) {
  bool blank = false;
  for (char c : text) {
    if (c == ' ' && blank) continue;
    blank = c == ' ';
    out += c;
  }
}

// Script text: runs of line breaks and runs of blanks as one, appended to
// `out`.
void AppendCollapsingScript(std::string& out, std::string_view text) {
  char last = 0;
  for (char c : text) {
    if ((c == '\n' || c == '\r' || c == ' ') && last == c) continue;
    out += c;
    last = c;
  }
}

// Text no one sees: whitespace as one blank, none at either end.
void AppendCollapsingSpaces(std::string& out, std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  for (const char c : text) {
    if (!IsSpace(c)) {
      out += c;
    } else if (out.back() != ' ') {
      out += ' ';
    }
  }
}

// Style text: whitespace outside strings as one blank, none at either end
// (where a style sheet's whitespace never counts), strings and escapes
// exact, appended to `out`. Strings as CSS reads them: a quote in a comment
// opens none, and a line break not escaped ends one.
void AppendCollapsingStyle(std::string& out, std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  const std::size_t begin = out.size();
  auto newline = [](char c) { return c == '\n' || c == '\r' || c == '\f'; };
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '/' && k + 1 < text.size() && text[k + 1] == '*') {
      const std::size_t close = text.find("*/", k + 2);
      const std::size_t stop = close == std::string_view::npos ? text.size() : close + 2;
      for (; k < stop; ++k) {
        if (!IsSpace(text[k])) {
          out += text[k];
        } else if (out.size() == begin || out.back() != ' ') {
          out += ' ';
        }
      }
      --k;
    } else if (c == '"' || c == '\'') {
      out += c;
      for (++k; k < text.size() && text[k] != c && !newline(text[k]); ++k) {
        out += text[k];
        if (text[k] == '\\' && k + 1 < text.size()) out += text[++k];
      }
      if (k < text.size() && text[k] == c) {
        out += c;
      } else {
        --k;  // the line break is read again, outside
      }
    } else if (c == '\\' && k + 1 < text.size() && !newline(text[k + 1])) {
      out += c;
      out += text[++k];
    } else if (IsSpace(c)) {
      if (out.size() == begin || out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
}

// The element's name as a reading spells it (convention 1, renames aside).
std::string ElementName(const GumboElement& element) {
  std::string name;
  if (element.tag != GUMBO_TAG_UNKNOWN) {
    name = gumbo_normalized_tagname(element.tag);
  } else {
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::size_t length = 0;
    while (length < piece.length && !IsSpace(piece.data[length]) && piece.data[length] != '/' &&
           piece.data[length] != '>') {
      ++length;
    }
    // The tokenizer reads a zero byte in a tag name as U+FFFD.
    for (std::size_t k = 0; k < length; ++k) {
      if (piece.data[k] == '\0') {
        name += "\xEF\xBF\xBD";
      } else {
        name += piece.data[k];
      }
    }
  }
  name = Lowered(name);
  if (element.tag_namespace == GUMBO_NAMESPACE_SVG) return "svg:" + name;
  if (element.tag_namespace == GUMBO_NAMESPACE_MATHML) return "math:" + name;
  return name;
}

bool IsPreformatted(std::string_view name) {
  return name == "pre" || name == "textarea" || name == "listing" || name == "plaintext" ||
         name == "xmp";
}

bool IsWebbot(std::string_view comment) {
  return comment.size() >= 6 && Lowered(comment.substr(0, 6)) == "webbot";
}

// Where each byte of a text node lies, when its text is its source.
class Cursor {
 public:
  Cursor(const GumboText& text) : where_(text.start_pos) {
    exact_ = text.original_text.length == std::strlen(text.text) &&
             std::memcmp(text.original_text.data, text.text, text.original_text.length) == 0;
  }
  const GumboSourcePosition& where() const { return where_; }
  void Pass(char c) {
    if (!exact_) return;
    ++where_.offset;
    if (c == '\n') {
      ++where_.line;
      where_.column = 1;
    } else {
      ++where_.column;
    }
  }

 private:
  GumboSourcePosition where_;
  bool exact_;
};

class Reader {
 public:
  Reader(Reading& reading, std::size_t memory_limit, const Allowances& allowances)
      : reading_(reading), memory_limit_(memory_limit), allowances_(allowances) {}

  bool Read(const GumboNode* document) {
    const GumboDocument& doc = document->v.document;
    if (doc.has_doctype || doc.doc_type_quirks_mode != GUMBO_DOCTYPE_NO_QUIRKS) {
      Begin(Item::kDoctype, {});
      Pool() += doc.name;
      Pool() += '\n';
      Pool() += doc.public_identifier;
      Pool() += '\n';
      Pool() += doc.system_identifier;
      Pool() += '\n';
      Pool() += std::to_string(doc.doc_type_quirks_mode);
      End();
    }
    // Depth-first with an explicit stack: pages nest deeper than a thread's
    // stack would like.
    struct Frame {
      const GumboNode* node;
      std::size_t next_child;
      std::size_t start;  // the item of its start, for the name and block
    };
    std::vector<Frame> stack;
    stack.push_back({document, 0, 0});
    while (!stack.empty()) {
      if (reading_.Bytes() > memory_limit_) return false;
      Frame& frame = stack.back();
      const GumboVector& children = frame.node->type == GUMBO_NODE_DOCUMENT
                                        ? frame.node->v.document.children
                                        : frame.node->v.element.children;
      if (frame.next_child == children.length) {
        if (frame.node->type != GUMBO_NODE_DOCUMENT) {
          const Item start = reading_.items[frame.start];
          const std::string name(reading_.Name(start));
          Begin(Item::kEnd, frame.node->v.element.end_pos);
          Pool() += name;
          End().block = start.block;
          Leave(name);
        }
        stack.pop_back();
        continue;
      }
      const auto* child = static_cast<const GumboNode*>(children.data[frame.next_child++]);
      switch (child->type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
          const std::size_t start = reading_.items.size();
          Start(child->v.element);
          Enter(reading_.Name(reading_.items[start]));
          stack.push_back({child, 0, start});
          break;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
          Text(child->v.text, stack.size() == 1
                                  ? std::string_view()
                                  : reading_.Name(reading_.items[stack.back().start]));
          break;
        case GUMBO_NODE_COMMENT:
          if (IsWebbot(child->v.text.text) ||
              (allowances_.plain_comments_go && IsPlainComment(child->v.text.text))) {
            // Text on both sides of it is one text once it has gone.
            joins_word_ = !reading_.items.empty() && reading_.items.back().kind == Item::kWord;
          } else {
            Begin(Item::kComment, child->v.text.start_pos);
            Pool() += child->v.text.text;
            End();
          }
          break;
        case GUMBO_NODE_DOCUMENT:
          break;
      }
    }
    DropGapsAtEdges();
    FormattingAsContext();
    return true;
  }

 private:
  std::string& Pool() { return reading_.pool; }

  // Opens an item whose content the caller appends to the pool; End()
  // closes it and gives it back for the last touches.
  void Begin(Item::Kind kind, const GumboSourcePosition& where) {
    joins_word_ = false;
    joins_text_ = false;
    Item item;
    item.kind = kind;
    item.offset = Pool().size();
    item.line = where.line == 0 ? 1 : where.line;
    item.column = where.column == 0 ? 1 : where.column;
    reading_.items.push_back(item);
  }
  Item& End() {
    Item& item = reading_.items.back();
    item.length = static_cast<std::uint32_t>(Pool().size() - item.offset);
    return item;
  }

  void Start(const GumboElement& element) {
    Begin(Item::kStart, element.start_pos);
    std::string name = ElementName(element);
    if (name == "strong") name = "b";
    if (name == "em") name = "i";
    if (name == "strike") name = "s";
    const auto attribute = [&](unsigned k) {
      return static_cast<const GumboAttribute*>(element.attributes.data[k]);
    };
    const bool centred = name == "p" && element.attributes.length == 1 &&
                         Lowered(attribute(0)->name) == "align" &&
                         Lowered(attribute(0)->value) == "center";
    if (centred) name = "center";
    Pool() += name;
    Pool() += '\0';
    if (const std::string_view label = ShortMetaCharset(name, element); !label.empty()) {
      Pool() += "charset";
      Pool() += '\0';
      Pool() += label;
      Pool() += '\0';
    } else if (!centred) {
      const unsigned dropped = DroppedDefault(name, element);
      for (unsigned k = 0; k < element.attributes.length; ++k) {
        if (k == dropped) continue;
        Pool() += Lowered(attribute(k)->name);
        Pool() += '\0';
        AppendCollapsingBlanks(Pool(), attribute(k)->value);
        Pool() += '\0';
      }
    }
    End().block = IsBlockElementName(name);
  }

  // With Allowances::defaults_go, the index of the attribute of the element
  // (named `name` as read) that reads as absent; past the last otherwise.
  unsigned DroppedDefault(std::string_view name, const GumboElement& element) const {
    const unsigned none = element.attributes.length;
    const std::string_view wanted = DefaultAttributeName(name);
    if (!allowances_.defaults_go || wanted.empty()) return none;
    unsigned found = none;
    for (unsigned k = 0; k < element.attributes.length; ++k) {
      const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[k]);
      if (SameName(attribute->name, "language") && name == "script") return none;
      if (SameName(attribute->name, wanted) && IsDefaultValue(name, attribute->value)) found = k;
    }
    return found;
  }

  // With Allowances::meta_charset_short, the label X of an element (named
  // `name` as read) that reads as <meta charset=X>; empty otherwise.
  std::string_view ShortMetaCharset(std::string_view name, const GumboElement& element) const {
    if (!allowances_.meta_charset_short || name != "meta" || element.attributes.length != 2) {
      return {};
    }
    bool http_equiv = false;
    std::string_view content;
    for (unsigned k = 0; k < 2; ++k) {
      const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[k]);
      if (SameName(attribute->name, "http-equiv")) {
        http_equiv = SameName(attribute->value, "content-type");
      } else if (SameName(attribute->name, "content")) {
        content = attribute->value;
      }
    }
    const std::string_view label = ContentCharset(content);
    return http_equiv && IsPlainLabel(label) ? label : std::string_view();
  }

  void Enter(std::string_view name) {
    if (IsPreformatted(name)) preformatted_.emplace_back(name);
  }
  void Leave(std::string_view name) {
    if (IsPreformatted(name)) preformatted_.pop_back();
  }

  // `parent` may lie in the pool, which grows: it is read before anything
  // is added.
  void Text(const GumboText& text, std::string_view parent) {
    const std::string_view content = text.text;
    const bool script = parent == "script";
    // An iframe's text is never shown; whitespace in it is as free as in a
    // style sheet, and an iframe or style sheet with nothing but whitespace
    // holds no text.
    const bool style = parent == "style";
    const bool unshown = style || parent == "iframe";
    if (preformatted_.empty() && unshown &&
        std::all_of(content.begin(), content.end(), [](char c) { return IsSpace(c); })) {
      return;
    }
    if (!preformatted_.empty() && joins_text_ && !reading_.items.empty() &&
        reading_.items.back().kind == Item::kText) {
      // Preformatted text right after another, with nothing or only a
      // comment that may go between: one text.
      Pool() += content;
      End();
      return;
    }
    if (!preformatted_.empty() || script || unshown) {
      const std::string container =
          preformatted_.empty() ? std::string(parent) : preformatted_.back();
      Begin(Item::kText, text.start_pos);
      Pool() += container;
      Pool() += '\0';
      if (!preformatted_.empty()) {
        Pool() += content;
      } else if (script) {
        AppendCollapsingScript(Pool(), content);
      } else if (style) {
        AppendCollapsingStyle(Pool(), content);
      } else {
        AppendCollapsingSpaces(Pool(), content);
      }
      End();
      joins_text_ = !preformatted_.empty();
      return;
    }
    Cursor cursor(text);
    for (std::size_t k = 0; k < content.size();) {
      const bool space = IsSpace(content[k]);
      const GumboSourcePosition where = cursor.where();
      const std::size_t begin = k;
      while (k < content.size() && IsSpace(content[k]) == space) cursor.Pass(content[k++]);
      if (space && !reading_.items.empty() && reading_.items.back().kind == Item::kGap) continue;
      if (!space && begin == 0 && joins_word_) {
        Pool() += content.substr(begin, k - begin);  // the word before is the pool's last
        End();
        continue;
      }
      Begin(space ? Item::kGap : Item::kWord, where);
      if (!space) Pool() += content.substr(begin, k - begin);
      End();
    }
    // A text that follows this one with nothing between (as the parser
    // leaves text it moves out of a table) goes on with its last word.
    joins_word_ = !reading_.items.empty() && reading_.items.back().kind == Item::kWord;
  }

  // Convention 2: a gap at the start or end of a line is no gap. A browser
  // removes whitespace there (CSS Text 3, 4.1.2) also across the edges of
  // inline elements, comments and elements it does not draw; atomic inline
  // elements such as <img> are content. Whether the items on each side of
  // a place reach an edge is found for every place at once, one sweep each
  // way, however deep the inline elements nest; the items are then
  // compacted in place.
  void DropGapsAtEdges() {
    std::vector<Item>& items = reading_.items;
    const std::size_t count = items.size();
    // edge_before[k]: the items before k, looked at backwards, reach an
    // edge; edge_after[k]: the items from k on do.
    std::vector<char> edge_before(count + 1);
    std::vector<char> edge_after(count + 1);
    edge_before[0] = true;
    for (std::size_t k = 0; k < count; ++k) {
      edge_before[k + 1] = EdgeThrough(items[k], Item::kStart, edge_before[k] != 0);
    }
    edge_after[count] = true;
    for (std::size_t k = count; k-- > 0;) {
      edge_after[k] = EdgeThrough(items[k], Item::kEnd, edge_after[k + 1] != 0);
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < count; ++k) {
      if (items[k].kind == Item::kGap && (edge_before[k] != 0 || edge_after[k + 1] != 0)) continue;
      items[kept++] = items[k];
    }
    items.resize(kept);
  }

  // Convention 5: formatting elements are no items; a kFormat item, where
  // the formatting changes, names those around the next words, texts and
  // atomic inline elements: the set of their start tags' contents, in byte
  // order, each ended by a byte 1. Every change of formatting drops at least one
  // item, so the items are compacted in place.
  void FormattingAsContext() {
    std::vector<Item>& items = reading_.items;
    std::vector<Item> open;  // the formatting elements' starts
    std::string context;     // theirs, as a kFormat item says it
    std::string said;        // what the last kFormat item said
    std::vector<std::string_view> starts;
    std::size_t kept = 0;
    int hidden = 0;  // open elements whose words are never drawn
    for (std::size_t k = 0; k < items.size(); ++k) {
      const Item item = items[k];
      const bool element = item.kind == Item::kStart || item.kind == Item::kEnd;
      if (element && IsHidden(reading_.Name(item))) hidden += item.kind == Item::kStart ? 1 : -1;
      if (element && IsFormatting(reading_.Name(item))) {
        if (item.kind == Item::kStart) {
          open.push_back(item);
        } else if (!open.empty()) {
          open.pop_back();
        }
        continue;
      }
      // Not what a browser puts in place without opening the formatting
      // elements again around it (a textarea's or an iframe's box, the text
      // of textarea and xmp): where those stand depends on whitespace before.
      const std::string_view name =
          item.kind == Item::kStart || item.kind == Item::kText ? reading_.Name(item) : "";
      const bool reopens = name != "textarea" && name != "iframe" && name != "xmp";
      const bool drawn =
          hidden == 0 && (item.kind == Item::kWord ||
                          (item.kind == Item::kText && IsPreformatted(name) && reopens) ||
                          (item.kind == Item::kStart && IsAtomicInline(name) && reopens));
      if (drawn) {
        // As a set: the parser's copies may nest in another order, and a
        // second <b> inside a <b> draws nothing more (but a second <big>
        // does).
        starts.clear();
        for (const Item& format : open) starts.push_back(reading_.Content(format));
        std::sort(starts.begin(), starts.end());
        context.clear();
        for (std::size_t j = 0; j < starts.size(); ++j) {
          const std::string_view name = starts[j].substr(0, starts[j].find('\0'));
          if (j > 0 && starts[j] == starts[j - 1] && name != "big" && name != "small") continue;
          context += starts[j];
          context += '\x01';
        }
        if (context != said) {
          // Placed where the innermost formatting element begins, or at the
          // item when there is none.
          Item format = open.empty() ? item : open.back();
          format.kind = Item::kFormat;
          format.offset = Pool().size();
          format.length = static_cast<std::uint32_t>(context.size());
          Pool() += context;
          items[kept++] = format;
          said = context;
        }
      }
      items[kept++] = item;
    }
    items.resize(kept);
  }

  static bool IsHidden(std::string_view name) {
    return name == "title" || name == "noscript" || name == "template" || name == "noframes" ||
           name == "noembed" || name == "head";
  }

  static bool IsFormatting(std::string_view name) {
    for (std::string_view formatting :
         {"a", "b", "big", "code", "font", "i", "nobr", "s", "small", "tt", "u"}) {
      if (name == formatting) return true;
    }
    return false;
  }

  // One step of looking for a block edge from a place, item by item up to
  // the first one that draws something: whether looking from just before
  // `item` reaches one, given whether looking from just past it does
  // (`beyond`). An atomic inline element is a box of its own: its
  // content's lines end at its inside edges (its end looking forward, its
  // start looking back), while from outside it is content. `inward` is the
  // kind of item that is an inside edge in the direction looked in.
  bool EdgeThrough(const Item& item, Item::Kind inward, bool beyond) const {
    if (item.kind == Item::kComment || item.kind == Item::kGap) return beyond;
    if (item.kind == Item::kText &&
        (reading_.Name(item) == "script" || reading_.Name(item) == "style" ||
         reading_.Name(item) == "iframe")) {
      return beyond;
    }
    if (item.kind != Item::kStart && item.kind != Item::kEnd) return false;
    if (item.block) return true;
    if (IsAtomicInline(reading_.Name(item))) return item.kind == inward;
    return beyond;
  }

  static bool IsAtomicInline(std::string_view name) {
    for (std::string_view atomic :
         {"img", "input", "button", "select", "textarea", "iframe", "object", "embed", "video",
          "audio", "canvas", "meter", "progress", "svg:svg", "math:math", "applet", "keygen"}) {
      if (name == atomic) return true;
    }
    return false;
  }

  Reading& reading_;
  std::size_t memory_limit_;
  Allowances allowances_;
  std::vector<std::string> preformatted_;  // the open pre, textarea, ... elements
  bool joins_word_ = false;                // a word, then a webbot comment or nothing, came last
  bool joins_text_ = false;                // preformatted text, then a comment gone or nothing
};

}  // namespace

std::vector<std::pair<std::string_view, std::string_view>> Reading::Attributes(
    const Item& item) const {
  return AttributesOf(Content(item));
}

std::vector<std::pair<std::string_view, std::string_view>> Reading::AttributesOf(
    std::string_view start) {
  std::vector<std::pair<std::string_view, std::string_view>> attributes;
  std::string_view rest = start;
  rest.remove_prefix(std::min(rest.size(), rest.find('\0') + 1));  // the name
  while (!rest.empty()) {
    const std::size_t name_end = rest.find('\0');
    const std::string_view name = rest.substr(0, name_end);
    rest.remove_prefix(name_end + 1);
    const std::size_t value_end = rest.find('\0');
    attributes.emplace_back(name, rest.substr(0, value_end));
    rest.remove_prefix(std::min(rest.size(), value_end + 1));
  }
  return attributes;
}

bool ReadPage(const GumboOutput& output, std::size_t page_size, std::size_t memory_limit,
              const Allowances& allowances, Reading& reading) {
  // Real pages give about one item for every six bytes and a pool the size
  // of the page: room for that at once saves growing through copies.
  reading.items.reserve(page_size / 6 + 16);
  reading.pool.reserve(page_size + 16);
  if (!Reader(reading, memory_limit, allowances).Read(output.document)) return false;
  if (reading.items.capacity() > reading.items.size() + reading.items.size() / 4) {
    reading.items.shrink_to_fit();
  }
  if (reading.pool.capacity() > reading.pool.size() + reading.pool.size() / 4) {
    reading.pool.shrink_to_fit();
  }
  return true;
}

}  // namespace velmar::verify
