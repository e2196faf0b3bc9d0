// Which comments say nothing to anyone but the page's author, and so may go
// with the Comments option; the compressor and --verify ask the same
// question.
//
// Conventions:
//  1. `data` is the comment's text as the tokenizer reads it: the bytes
//     between "<!--" and its end ("-->", "--!>"; empty for "<!-->" and
//     "<!--->").
//  2. A comment stays when something reads it:
//       [if ...] and anything holding [endif]  Internet Explorer's
//                                              conditional comments, and
//                                              the "<!--<![endif]-->" that
//                                              ends a revealed one
//       # ...                                  server-side includes
//       ! ...                                  kept by convention ("/*!" in
//                                              CSS and JavaScript)
//       webbot ...                             FrontPage's, which the Webbots
//                                              option governs
//       ko ..., /ko                            Knockout's virtual elements
//     Leading whitespace is passed over; letters are compared in any case.

#ifndef VELMAR_ENGINE_TOKENIZER_COMMENTKINDS_H_
#define VELMAR_ENGINE_TOKENIZER_COMMENTKINDS_H_

#include <string_view>

#include "ByteClasses.h"

namespace velmar {

inline bool IsPlainComment(std::string_view data) {
  std::size_t lead = 0;
  while (lead < data.size() && IsHtmlWhitespace(data[lead])) ++lead;
  const std::string_view text = data.substr(lead);
  const auto begins = [&](std::string_view word) { return MatchesAt(text, 0, word); };
  if (begins("[if") || begins("#") || begins("!") || begins("webbot")) return false;
  if ((begins("ko") && (text.size() == 2 || IsHtmlWhitespace(text[2]))) || begins("/ko")) {
    return false;
  }
  for (std::size_t k = 0; k + 7 <= data.size(); ++k) {
    if (data[k] == '[' && MatchesAt(data, k, "[endif]")) return false;
  }
  return true;
}

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_COMMENTKINDS_H_
