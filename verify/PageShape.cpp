/*
 * Measures how deep a page's elements nest and how many attributes its tags carry, using a light
 * scan of its markup rather than a full parse. MeasureShape visits each "<", skips comments and
 * the content of elements that hold text, counts each tag's attributes, and keeps a stack of open
 * element names that end tags pop back to. It returns early at the first tag past kMostAttributes
 * or kDeepestNesting, with where set to that tag's offset.
 */
#include "PageShape.h"

#include <array>
#include <string>
#include <vector>

namespace velmar::verify {
namespace {

bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
bool IsLetter(char c) { return Lower(c) >= 'a' && Lower(c) <= 'z'; }

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view candidate : names) {
    if (name == candidate) return true;
  }
  return false;
}

// Never open for long: void elements, and those the parser closes by
// itself when a sibling or a parent's end comes.
bool ClosesOnItsOwn(std::string_view name) {
  return OneOf(name, {"area",   "base",  "basefont", "bgsound",  "br",     "col",  "embed", "frame",
                      "hr",     "image", "img",      "input",    "keygen", "link", "meta",  "param",
                      "source", "track", "wbr",      "html",     "head",   "body", "p",     "li",
                      "dt",     "dd",    "option",   "optgroup", "tr",     "td",   "th",    "thead",
                      "tbody",  "tfoot", "colgroup", "caption",  "rb",     "rt",   "rtc",   "rp"});
}

// Elements whose content is text up to their end tag.
bool HoldsText(std::string_view name) {
  return OneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed",
                      "noframes", "noscript"});
}

}  // namespace

PageShape MeasureShape(std::string_view page) {
  PageShape shape;
  std::vector<std::string> open;
  const std::size_t end = page.size();
  std::size_t pos = 0;
  while ((pos = page.find('<', pos)) != std::string_view::npos) {
    const std::size_t at = pos;
    // A comment without "-->" makes the rest of the page a comment, so the scan stops.
    if (page.compare(pos, 4, "<!--") == 0) {
      const std::size_t close = page.find("-->", pos + 4);
      if (close == std::string_view::npos) break;
      pos = close + 3;
      continue;
    }
    const bool end_tag = pos + 1 < end && page[pos + 1] == '/';
    std::size_t name_at = pos + (end_tag ? 2 : 1);
    // A "<" or "</" not followed by an ASCII letter is text; the scan moves on by one byte.
    if (name_at >= end || !IsLetter(page[name_at])) {
      ++pos;
      continue;
    }
    std::string name;
    pos = name_at;
    while (pos < end && !IsSpace(page[pos]) && page[pos] != '/' && page[pos] != '>') {
      name += Lower(page[pos++]);
    }
    // The attributes, to the tag's ">".
    std::size_t attributes = 0;
    bool self_closing = false;
    while (pos < end && page[pos] != '>') {
      // A "/" marks self-closing only if nothing but spaces follows it before ">": <br/> counts,
      // while in <a/ href=x> the attribute resets it.
      if (IsSpace(page[pos]) || page[pos] == '/') {
        self_closing = page[pos] == '/';
        ++pos;
        continue;
      }
      self_closing = false;
      // Each attribute counts once at its name, whatever its value.
      ++attributes;
      while (pos < end && !IsSpace(page[pos]) && page[pos] != '=' && page[pos] != '>' &&
             page[pos] != '/') {
        ++pos;
      }
      while (pos < end && IsSpace(page[pos])) ++pos;
      if (pos < end && page[pos] == '=') {
        ++pos;
        while (pos < end && IsSpace(page[pos])) ++pos;
        if (pos < end && (page[pos] == '"' || page[pos] == '\'')) {
          const std::size_t close = page.find(page[pos], pos + 1);
          // A quote that is never closed takes the rest of the page.
          pos = close == std::string_view::npos ? end : close + 1;
        } else {
          while (pos < end && !IsSpace(page[pos]) && page[pos] != '>') ++pos;
        }
      }
    }
    if (attributes > shape.attributes) shape.attributes = attributes;
    if (attributes > kMostAttributes) {
      shape.where = at;
      return shape;
    }
    if (end_tag) {
      // An end tag pops back to the nearest open element of its name, dropping all above; with
      // [div, span] open, </div> empties the stack. An unmatched end tag changes nothing.
      for (std::size_t k = open.size(); k-- > 0;) {
        if (open[k] == name) {
          open.resize(k);
          break;
        }
      }
    } else if (HoldsText(name)) {
      const std::string closing = "</" + name;
      std::size_t close = pos;
      // Looks for "</" followed by the name, in any case, from the end of the opening tag.
      for (; (close = page.find("</", close)) != std::string_view::npos; close += 2) {
        bool same = close + closing.size() <= end;
        for (std::size_t k = 2; same && k < closing.size(); ++k) {
          same = Lower(page[close + k]) == closing[k];
        }
        if (same) break;
      }
      // With no end tag, the element's text runs to the end of the page.
      if (close == std::string_view::npos) break;
      pos = close;
      continue;
    } else if (name == "plaintext") {
      // Everything after plaintext is text, so no more tags can follow.
      break;
    } else if (!self_closing && !ClosesOnItsOwn(name)) {
      open.push_back(std::move(name));
      if (open.size() > shape.nesting) shape.nesting = open.size();
      if (open.size() > kDeepestNesting) {
        shape.where = at;
        return shape;
      }
    }
  }
  return shape;
}

}  // namespace velmar::verify
