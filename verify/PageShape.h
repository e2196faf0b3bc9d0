// How deep a page nests and how many attributes its tags hold, measured
// before the parser runs: the parser's cost grows with the square of both
// (each end tag looks through the open elements, each attribute through the
// tag's others), so a page past the limits is not parsed at all.

#ifndef VELMAR_VERIFY_PAGESHAPE_H_
#define VELMAR_VERIFY_PAGESHAPE_H_

#include <cstddef>
#include <string_view>

namespace velmar::verify {

inline constexpr std::size_t kDeepestNesting = 1000;
inline constexpr std::size_t kMostAttributes = 1000;

struct PageShape {
  std::size_t nesting = 0;     // of the elements that only their end tag closes
  std::size_t attributes = 0;  // the most in one tag
  std::size_t where = 0;       // the offset where either limit was passed, if one was
};

// Measures `page` up to the limits above, in one forward scan. Elements that
// the parser closes on its own (p, li, td, ...) and void elements (br, img)
// are not counted, so a page of unclosed paragraphs is shallow; everything
// else is counted as open until its end tag, as a parser keeps it open.
PageShape MeasureShape(std::string_view page);

}  // namespace velmar::verify

#endif  // VELMAR_VERIFY_PAGESHAPE_H_
