// Which tags of block elements make block edges in the tree a browser
// builds (Outline.h, conventions 5 to 8), followed along the tokenizer's
// one scan.
//
// Conventions:
//  1. The stack holds the open block elements, the elements that bound a
//     scope (table, td, th, caption, applet, marquee, object, template),
//     select, and one entry for each <svg> or <math> opened from HTML. No
//     inline element is on it: an element the browser has closed may still
//     be, and the end tags that would close it count as edges; so every
//     rule that closes an element closes at least what the browser does
//     (<li> closes an open li, <td> the open cell, ...).
//  2. An end tag is an edge when an element of its name is open in its
//     scope (13.2.4.2): for </li> up to ul or ol, for a table's parts up to
//     a table, else up to the elements that bound a scope. A root of
//     foreign content bounds the scope (but a table's) when an HTML
//     integration point is open in it.
//  3. "The page's content has begun" at the first word, or at the first
//     start tag that does not belong in the head (<body> included).
//  4. Sides are only ever added: a side marked joining stays so; but for
//     </body> and </html>, which join only what comes after them, and only
//     where content comes after them: a word, a tag of HTML, SVG or
//     MathML, a CDATA section.

#ifndef VELMAR_ENGINE_TOKENIZER_BLOCKEDGES_H_
#define VELMAR_ENGINE_TOKENIZER_BLOCKEDGES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Outline.h"
#include "TagNames.h"

namespace velmar {

// An open element of foreign content: SVG or MathML, or an HTML
// integration point inside one, where HTML is read again.
struct ForeignElement {
  std::string name;  // lower case
  bool svg;
  bool island;
  // An integration point: the HTML elements open in it, innermost last, as
  // far as the tokenizer follows them (Tokenizer.cpp, IslandStartTag); and
  // whether it has lost track of them.
  struct Html {
    std::string name;  // lower case
    TagName id;
  };
  std::vector<Html> html_open = {};
  bool uncertain = false;
};

class BlockEdges {
 public:
  // `spans`: the outline being built, for the <table> tags whose left side
  // turns out to join; `foreign`: the tokenizer's open foreign elements.
  BlockEdges(std::vector<Span>& spans, const std::vector<ForeignElement>& foreign)
      : spans_(spans), foreign_(foreign) {}

  // Text the tokenizer reads as characters, between two tags.
  void Text(std::string_view text);
  // A token that is neither text nor a tag: a comment, a doctype. It ends
  // the run of text a table moves out; "</>", which is no token, does not.
  void Token() { words_since_token_ = false; }
  // An HTML start tag or end tag, by its name: the sides of its tag (a set
  // of Span::Sides; 0 for a tag that is not a block element's, or one that
  // is an edge on both sides).
  unsigned char StartTag(TagName name);
  unsigned char EndTag(TagName name);
  // The sides of a doctype: one after anything but whitespace and comments
  // is no doctype to the tree builder, and no edge.
  unsigned char Doctype() const { return begun_ ? Span::kJoinsBefore | Span::kJoinsAfter : 0; }
  // Whether text here would be a table's own text (convention 6 of
  // Outline.h).
  bool InTableText() const;
  // Whether a browser reads tags here by a table's rules: in a table's
  // text, or in what it has moved out of the table.
  bool InTableMode() const;
  // Elements are opened here (copies of formatting elements, made for the
  // text that comes): in a table's text, they are moved out with it.
  void ElementsOpenedForText() {
    if (InTableText()) Foster(true);
  }
  // Whether a select may be open here, where a browser drops most tags.
  bool InSelect() const { return selects_ > 0; }
  bool InTemplate() const { return templates_ > 0; }
  // Whether the page's content has begun (convention 3): the tree builder
  // reads the body.
  bool ContentBegun() const { return !prologue_; }
  // Whether a table may be open.
  bool InTable() const { return tables_ > 0; }
  // Whether a rule had to decide without looking at the elements open
  // deeper than the 256 nearest: what is open is not known from then on.
  bool Lost() const { return lost_; }
  // The innermost entry of the stack (its index and the serial it was pushed
  // with; kNone and 0 for none): where an inline element opened now lies.
  std::pair<std::size_t, std::uint64_t> Innermost() const {
    return stack_.empty() ? std::pair{kNone, std::uint64_t{0}}
                          : std::pair{stack_.size() - 1, stack_.back().serial};
  }
  // Whether the entry Innermost gave is still open.
  bool StillOpen(std::size_t index, std::uint64_t serial) const {
    return index == kNone || (index < stack_.size() && stack_[index].serial == serial);
  }
  // The number of the table a table's text here belongs to, or kNone.
  std::size_t NearestTable() const;
  // The tag span of the <table> that StartTag has just read.
  void TableTag(std::size_t span);
  // Whether the last EndTag closed an element of its name (so a </pre> a
  // browser ignores does not end a pre).
  bool Closed() const { return closed_; }
  // Takes the tag [begin, end) that StartTag or EndTag has just read, with
  // its `sides` (those the tokenizer gave it itself, `own`, among them),
  // when all of them face the text of tables: the tag gets a span only if
  // one of those tables moves something out, which is known once it
  // closes. False when the tag's span is to be listed now (TagSpan).
  bool DeferTag(std::size_t begin, std::size_t end, unsigned char sides, unsigned char own);
  // The tag span of the tag that StartTag or EndTag has just read (kNone
  // when it has none or DeferTag took it), with the sides the tokenizer
  // gave it itself.
  void TagSpan(std::size_t span, unsigned char own);
  // At the end of the text: </body> and </html> with nothing after them
  // but whitespace, comments and each other are edges after all; and so are
  // the sides that face the text of a table that moved nothing out, since
  // all of that text is whitespace between tags. The deferred tags that
  // keep sides join the spans, in order.
  void Finish();

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // An <svg> or <math> opened from HTML, as foreign element number `depth`.
  void ForeignRoot(std::size_t depth);
  // Content that is neither a word nor an HTML start tag: a tag of SVG or
  // MathML, a CDATA section, which the tree holds where they stand, or a
  // rest of the page left whole. After </body> or </html> (convention 4).
  void Content() { closings_.clear(); }
  // Foreign elements closed by the tokenizer, down to `depth` open: the
  // roots at or above it close, with everything opened inside them.
  void ForeignClosed(std::size_t depth);
  // How many foreign elements may stay open after the last StartTag or
  // EndTag, which may have closed a root; the tokenizer closes the rest.
  std::size_t ForeignLimit() const { return foreign_limit_; }

 private:
  struct Entry {
    TagName name;
    std::size_t ref = kNone;
    std::uint64_t serial =
        0;  // the count of pushes, when pushed  // a <table>'s tag span; a foreign root's depth
    // A table: an element was moved out of it, which may still be open (the
    // stack holds no inline element), so text may go into that element.
    bool moved_element = false;
    std::size_t table = kNone;  // a table's number
    bool table_text = false;    // text here is the nearest table's own text
    // Moved out of a table (or opened inside what was): a browser goes on
    // reading tags by the table's rules, so a <table> here ends the table.
    bool fostered = false;
    std::size_t nearest_table = kNone;  // the stack index of the nearest table, this one or below
    std::size_t first_deferred = 0;     // a table: deferred_'s size when it opened
  };
  // A tag's sides that join only for facing a table's text, to be cleared
  // if that table moves nothing out.
  struct TableSides {
    std::size_t span;
    std::size_t left_table;
    unsigned char left;
    std::size_t right_table;
    unsigned char right;
  };

  // Text or, with `element`, an element is moved out of the table.
  void Foster(bool element);
  // Whether whitespace here is surely a table's own text (convention 6).
  bool SurelyTableText() const;
  void Push(TagName name, std::size_t ref = kNone);
  // Closes the entries from `k` up.
  void PopTo(std::size_t k);
  // Closes entries until the top one is named in `names`.
  void PopUntilTop(std::initializer_list<TagName> names);
  // The entry that an end tag `name` closes (convention 2), or kNone.
  std::size_t Find(TagName name);
  unsigned char Place(TagName name);
  // Adds to a block element's `sides` those that face a table's text, and
  // keeps them for TagSpan.
  unsigned char TableTextSides(unsigned char sides, std::size_t left_table, bool surely_before);

  std::vector<Span>& spans_;
  const std::vector<ForeignElement>& foreign_;
  std::vector<Entry> stack_;
  std::uint64_t pushes_ = 0;
  int tables_ = 0;
  int selects_ = 0;
  int templates_ = 0;
  bool form_ = false;  // the form element pointer is set
  bool lost_ = false;
  bool prologue_ = true;  // the page's content has not begun (convention 3)
  bool begun_ = false;    // a tag or a word has come
  // A word has come since the last token: whitespace after it, in a table's
  // text, is moved out with it (even across a "</>").
  bool words_since_token_ = false;
  std::size_t foreign_limit_ = kNone;
  bool closed_ = false;
  bool closes_page_ = false;                       // the last end tag was </body> or </html>
  TableSides pending_{kNone, kNone, 0, kNone, 0};  // of the last tag, for TagSpan
  // A tag whose sides all face tables' text, and the tables still open
  // among those (kNone for one closed and settled).
  struct DeferredTag {
    std::int64_t begin;
    std::int64_t end;
    std::size_t left_table;
    std::size_t right_table;
    unsigned char sides;
    unsigned char left;
    unsigned char right;
  };
  // Clears the sides of `tag` that face a closed table that moved nothing
  // out; true once no table it faces is open.
  bool Settle(DeferredTag& tag) const;
  // Lists a settled tag's span, if it keeps sides.
  void Keep(const DeferredTag& tag);
  // A table closes: settles the deferred tags since `first`.
  void SettleSince(std::size_t first);

  std::vector<TableSides> table_sides_;
  std::vector<DeferredTag> deferred_;  // in text order, each facing a table still open
  std::vector<Span> kept_;             // settled deferred tags that keep sides
  // By table number: kMoved (text or an element moved out), kShut (closed).
  static constexpr char kMoved = 1;
  static constexpr char kShut = 2;
  std::vector<char> fostered_;
  std::vector<std::size_t> closings_;  // their spans since the last content
};

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_BLOCKEDGES_H_
