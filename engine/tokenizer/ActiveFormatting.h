// The formatting elements a browser would open again at the next text (HTML
// Living Standard, 13.2.4.3, "reconstruct the active formatting elements"),
// followed as far as the block edges need it.
//
// A formatting element (<b>, <font>, <a>...) that another element's end
// closes stays in the browser's list of active formatting elements: the
// next text, whitespace included, opens a copy of it there, and a block
// start tag after that text lies inside the copy. So the first whitespace
// after such a close (`<p><b>x</p>` and a line break before `<p>`) is no
// whitespace at a block edge: removing it moves the copy, and the tree
// changes.
//
// Conventions:
//  1. An element is open from its start tag in HTML content until its own
//     end tag, or, for an <a>, the next <a>. An end tag closes the latest
//     element of its name; those opened after it wait.
//  2. An element waits once its own end tag has closed an enclosing one, or
//     once the block it was opened in has closed (BlockEdges::StillOpen),
//     or the paragraph: the block edges do not hold paragraphs, so this
//     class follows the one that may be open; after a block's tag that may
//     have closed it, its elements wait until the next <p> or </p> says.
//  3. Text where the browser surely reconstructs (in body, not in a table's
//     text, a select or foreign content) opens every waiting element again
//     there. Elsewhere they keep waiting, which only ever keeps bytes.
//  4. Markers, the Noah's Ark clause and the adoption agency's furthest
//     block are not followed: each can only make the browser's list shorter
//     than this one, which again only keeps bytes. Past kMost elements the
//     list is taken to wait for good.

#ifndef VELMAR_ENGINE_TOKENIZER_ACTIVEFORMATTING_H_
#define VELMAR_ENGINE_TOKENIZER_ACTIVEFORMATTING_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BlockEdges.h"
#include "TagNames.h"

namespace velmar {

class ActiveFormatting {
 public:
  explicit ActiveFormatting(const BlockEdges& edges) : edges_(edges) {}

  // A block element's tag in HTML content. A <p> opens a paragraph (the
  // one before is closed), a </p> closes it; any other block's tag may
  // close it, or not (a stray </div>, a <table> in quirks mode), and then
  // whether it is open is not known until the next <p> or </p>.
  void BlockTag(TagName name, bool start) {
    using enum TagName;
    if (name == kBr) return;
    if (start) {
      for (const TagName keeps :
           {kBody, kHtml, kHead, kFrame, kFrameset, kCol, kColgroup, kLegend, kOption, kOptgroup}) {
        if (name == keeps) return;
      }
    }
    if (name == kP) {
      paragraph_ = start ? ++paragraphs_ : 0;
      unsure_ = false;
    } else if (paragraph_ != 0) {
      unsure_ = true;
    }
  }

  // The start tag of a formatting element, in HTML content.
  void Opened(TagName name) {
    if (name == TagName::kA) Closed(name);  // an open <a> ends first
    if (entries_.size() >= kMost) {
      saturated_ = true;
      return;
    }
    const auto [block, serial] = edges_.Innermost();
    entries_.push_back({name, block, serial, paragraph_, false});
  }

  // The end tag of a formatting element, in HTML content.
  void Closed(TagName name) {
    for (std::size_t k = entries_.size(); k-- > 0;) {
      if (entries_[k].name != name) continue;
      for (std::size_t j = k + 1; j < entries_.size(); ++j) entries_[j].waiting = true;
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
  }

  // Whether an element of `name` is open, not waiting.
  bool IsOpen(TagName name) const {
    for (const Entry& entry : entries_) {
      if (entry.name == name && !Waits(entry)) return true;
    }
    return false;
  }

  // Whether the next text would open an element again.
  bool Waiting() const {
    if (saturated_) return true;
    for (const Entry& entry : entries_) {
      if (Waits(entry)) return true;
    }
    return false;
  }

  // Text where the browser reconstructs (convention 3).
  void Reconstructed() {
    const auto [block, serial] = edges_.Innermost();
    for (Entry& entry : entries_) {
      // A copy belongs to the paragraph open here, if that is known; else it
      // keeps the one it had, and waits until its end tag.
      if (Waits(entry)) {
        entry = {entry.name, block, serial,
                 paragraph_ != 0 && !unsure_ ? paragraph_ : entry.paragraph, false};
      }
    }
  }

 private:
  static constexpr std::size_t kMost = 64;

  struct Entry {
    TagName name;
    std::size_t block;        // the block entry it was opened in (BlockEdges::Innermost)
    std::uint64_t serial;     // and that entry's serial
    std::uint64_t paragraph;  // the paragraph it was opened in, or 0
    bool waiting;             // closed by another's end tag
  };

  bool Waits(const Entry& entry) const {
    return entry.waiting || !edges_.StillOpen(entry.block, entry.serial) ||
           (entry.paragraph != 0 && (entry.paragraph != paragraph_ || unsure_));
  }

  const BlockEdges& edges_;
  std::vector<Entry> entries_;
  bool saturated_ = false;
  std::uint64_t paragraph_ = 0;   // the paragraph that may be open, or 0
  bool unsure_ = false;           // whether a block's tag may have closed it
  std::uint64_t paragraphs_ = 0;  // paragraphs opened
};

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_ACTIVEFORMATTING_H_
