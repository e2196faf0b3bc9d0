// End tags as the parser should read them: a browser ignores everything in
// an end tag after its name ("</g >", "</p class=x>"), but Gumbo 0.10.1,
// inside SVG, then fails to match the tag with its element and leaves it
// open (<svg><g></g ><rect/></svg> puts the rect inside the g). So both
// pages are read with their end tags cut back to "</name>", which changes
// nothing a browser reads.

#ifndef VELMAR_VERIFY_ENDTAGS_H_
#define VELMAR_VERIFY_ENDTAGS_H_

#include <string>
#include <string_view>

namespace velmar::verify {

// `text` with every end tag that holds more than its name cut back to
// "</name>"; `storage` holds the result when there is one to make. End tags
// in comments, text content and other tags are left alone (the tokenizer's
// outline says where those are). Throws std::bad_alloc.
std::string_view CutEndTags(std::string_view text, std::string& storage);

}  // namespace velmar::verify

#endif  // VELMAR_VERIFY_ENDTAGS_H_
