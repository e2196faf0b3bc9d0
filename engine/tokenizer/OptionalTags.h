// Which end tags a browser's tree builder reads the same without (the
// EndTags extra), followed along the tokenizer's one scan: the HTML
// standard's "optional tags" (13.1.2.4) where the tree comes out the same
// whatever the page, not only for a valid one.
//
//   end tag      goes right before                      why the tree is the same
//   </li>        <li>, </ul>, </ol>, </menu>            the start tag closes an open li
//   </dt>        <dt>, <dd>                             through elements that are not
//   </dd>        <dd>, <dt>, </dl>                      special; the end tag pops it
//   </p>         <address> <article> <aside>            the start tag closes a p in
//                <blockquote> <details> <dialog> <div>  button scope, as </p> does;
//                <dl> <fieldset> <figcaption> <figure>  the end tag pops through it
//                <footer> <h1>..<h6> <header> <hgroup>
//                <hr> <main> <menu> <nav> <ol> <p>
//                <pre> <section> <ul>; <table> where
//                the doctype rules quirks mode out;
//                the end tags of those blocks and of
//                li, dd, dt, td, th that close one
//   </option>    <option>, <optgroup>                   it is the current node
//   </td> </th>  <td>, <th>, <tr>, </tr>, </table>      the cell is closed either way
//   </tr>        <tr>, </table>                         the row is closed either way
//   </body>      the end of the page, with whitespace and each other alone between,
//   </html>      once the body has begun (after <head>, whitespace after </html>
//                would move from the head to the body), outside tables (in a
//                column group </body> closes it)
//
// Conventions:
//  1. An end tag goes only where the next tag begins right after it:
//     nothing between, not even a comment or whitespace, which would land
//     elsewhere in the tree; and only one of ASCII bytes ("</li\xA0>" stays).
//  2. For li, dt, dd, p and option, the end tag must close the element
//     whose start tag the tokenizer saw last, with nothing between but
//     text, comments and the tags of phrasing elements that are not
//     special (a, b, span, img, br, ...; for option, text alone, and no
//     formatting element waiting to be opened again by it): then that
//     element is open, in scope, with only elements above it that a start
//     tag closing it passes through.
//  3. Only in HTML read by the rules for the body: not in SVG or MathML, in
//     a template, or (but for option) in a select; nor once the tokenizer
//     has lost track of what is open.
//  4. The doctype decides quirks mode by the standard's table (13.2.6.4.1);
//     only the doctypes that surely are not quirks are known as such
//     (<!DOCTYPE html>, HTML 4.01 Strict, XHTML 1.0 and 1.1, HTML 4.01
//     Transitional and Frameset with a system identifier), and only a
//     doctype that is the page's first token.

#ifndef VELMAR_ENGINE_TOKENIZER_OPTIONALTAGS_H_
#define VELMAR_ENGINE_TOKENIZER_OPTIONALTAGS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "TagNames.h"

namespace velmar {

// Whether `doctype`, the bytes of a doctype token ("<!DOCTYPE html>"), puts
// a page surely in no quirks mode (no-quirks or limited-quirks): convention
// 4.
bool RulesOutQuirks(std::string_view doctype);

class OptionalTags {
 public:
  // The end tags of `text` that may go are added to `out`, as [begin, end),
  // in order.
  OptionalTags(std::string_view text, std::vector<std::pair<std::int64_t, std::int64_t>>& out)
      : text_(text), out_(out) {}

  // A doctype, `first` when it is the page's first token.
  void Doctype(std::string_view doctype, bool first);
  // An HTML start tag at `at`, or end tag [at, end), read by the body's rules (convention 3 holds:
  // `in_select` only says whether a select is open); for an end tag,
  // `closed` says whether it closed an element of its name.
  void StartTag(std::size_t at, TagName id, std::string_view name, bool in_select);
  // `in_body` says whether the page's content has begun, outside any
  // table, where </body> and </html> are read as the body's end.
  void EndTag(std::size_t at, std::size_t end, TagName id, std::string_view name, bool closed,
              bool in_select, bool in_body);
  // Text; `words` unless whitespace alone; `waiting` when formatting
  // elements wait to be opened again by it.
  void Text(bool words, bool waiting);
  // A comment.
  void Comment();
  // Anything else: a tag read otherwise (in SVG, in a template, ...), a
  // token this does not follow. No end tag before it goes, and it ends
  // every window of convention 2.
  void Other();
  // At the end of the text.
  void Finish();

 private:
  struct Candidate {
    std::size_t begin = 0;
    std::size_t end = 0;
    TagName id = TagName::kOther;
    bool valid = false;
  };
  // Whether the next tag, a start tag when `start`, lets `pending_` go.
  bool Follows(TagName id, bool start, bool closed) const;

  // Whether the tag [at, end) is ASCII alone: a byte above 127 that went
  // could change the encoding a browser guesses for a page that declares
  // none it knows.
  bool Ascii(std::size_t at, std::size_t end) const;

  std::string_view text_;
  std::vector<std::pair<std::int64_t, std::int64_t>>& out_;
  bool no_quirks_ = false;  // convention 4
  bool doctype_seen_ = false;
  Candidate pending_;  // an end tag that may go, by what follows it
  // Convention 2: the element whose content is being followed.
  TagName window_ = TagName::kOther;
  bool window_simple_ = false;
  // </body> and </html> that only whitespace and each other have followed.
  std::vector<std::pair<std::size_t, std::size_t>> closing_;
};

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_OPTIONALTAGS_H_
