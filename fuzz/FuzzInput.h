// How the Compress fuzz targets read their input: the first byte's low
// seven bits choose the seven options (reference::Options::FromMask's
// order); when its top bit is set, the next byte chooses the extras (bit 0
// Comments, bit 1 References, bit 2 Defaults, bit 3 MetaCharset, bit 4 EndTags, bit 5 Tidy). The
// rest is the page.

#ifndef VELMAR_FUZZ_FUZZINPUT_H_
#define VELMAR_FUZZ_FUZZINPUT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmar::fuzz {

struct FuzzInput {
  unsigned mask = 0;  // as reference::Options::FromMask takes it
  std::string_view page;
};

inline FuzzInput SplitFuzzInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input;
  if (size == 0) return input;
  input.mask = data[0] & 127u;
  std::size_t header = 1;
  if ((data[0] & 128u) != 0 && size > 1) {
    input.mask |= (data[1] & 63u) << 7;
    header = 2;
  }
  input.page = std::string_view(reinterpret_cast<const char*>(data) + header, size - header);
  return input;
}

}  // namespace velmar::fuzz

#endif  // VELMAR_FUZZ_FUZZINPUT_H_
