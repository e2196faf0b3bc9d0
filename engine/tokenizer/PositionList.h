// PositionList: positions in increasing order, kept as the 32-bit distances
// between them, half the room of the positions themselves.
//
// Conventions:
//  1. Positions are added in increasing order, the first at or after 0.
//  2. A distance that does not fit in 32 bits is kept as kFar and then the
//     position itself, as two 32-bit halves.

#ifndef VELMAR_ENGINE_TOKENIZER_POSITIONLIST_H_
#define VELMAR_ENGINE_TOKENIZER_POSITIONLIST_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmar {

class PositionList {
 public:
  void push_back(std::int64_t position) {
    const auto distance = static_cast<std::uint64_t>(position - last_);
    if (distance < kFar) {
      words_.push_back(static_cast<std::uint32_t>(distance));
    } else {
      words_.push_back(kFar);
      words_.push_back(static_cast<std::uint32_t>(static_cast<std::uint64_t>(position)));
      words_.push_back(static_cast<std::uint32_t>(static_cast<std::uint64_t>(position) >> 32));
    }
    last_ = position;
  }

  bool empty() const { return words_.empty(); }
  void clear() {
    words_.clear();
    last_ = 0;
  }
  // Frees the room too, without allocating.
  void release() {
    std::vector<std::uint32_t>().swap(words_);
    last_ = 0;
  }

  // Calls `visit(position)` for each position, in order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    std::int64_t position = 0;
    for (std::size_t k = 0; k < words_.size(); ++k) {
      if (words_[k] != kFar) {
        position += words_[k];
      } else {
        position = static_cast<std::int64_t>(words_[k + 1] |
                                             static_cast<std::uint64_t>(words_[k + 2]) << 32);
        k += 2;
      }
      visit(position);
    }
  }

 private:
  static constexpr std::uint32_t kFar = 0xFFFFFFFFu;
  std::vector<std::uint32_t> words_;
  std::int64_t last_ = 0;
};

}  // namespace velmar

#endif  // VELMAR_ENGINE_TOKENIZER_POSITIONLIST_H_
