// The lookup of TagNames.h: a name's bytes, lowered and packed into two
// words with its length, hashed into an open-addressing table of the ids,
// so that a lookup costs a multiplication and one or two comparisons.

#include "TagNames.h"

#include <bit>
#include <cstring>

#include "ByteClasses.h"

namespace velmar {
namespace {

constexpr bool InOrder() {
  for (std::size_t k = 0; k < kTagNames.size(); ++k) {
    if (static_cast<std::size_t>(kTagNames[k].id) != k) return false;
  }
  return true;
}
static_assert(InOrder(), "kTagNames lists the names in the order of TagName");

// Up to 15 bytes of a name, lowered, and its length in the last byte.
struct Key {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend constexpr bool operator==(const Key&, const Key&) = default;
};
constexpr std::size_t kLongest = 15;

constexpr Key KeyOf(std::string_view name) {
  Key key;
  for (std::size_t k = 0; k < name.size(); ++k) {
    const std::uint64_t byte = Lowered(name[k]);
    if (k < 8) {
      key.low |= byte << (8 * k);
    } else {
      key.high |= byte << (8 * (k - 8));
    }
  }
  key.high |= static_cast<std::uint64_t>(name.size()) << 56;
  return key;
}

constexpr std::size_t kSlotBits = 9;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

constexpr std::size_t SlotOf(const Key& key) {
  const std::uint64_t mixed =
      (key.low ^ (key.high * 0xff51afd7ed558ccdull)) * 0x9e3779b97f4a7c15ull;
  return static_cast<std::size_t>(mixed >> (64 - kSlotBits));
}

constexpr std::array<Key, kTagNames.size()> kKeys = [] {
  std::array<Key, kTagNames.size()> keys{};
  for (std::size_t k = 0; k < kTagNames.size(); ++k) keys[k] = KeyOf(kTagNames[k].name);
  return keys;
}();

constexpr std::array<TagName, kSlots> kSlotTable = [] {
  std::array<TagName, kSlots> slots{};  // kOther: empty
  for (const TagNameEntry& entry : kTagNames) {
    if (entry.id == TagName::kOther) continue;
    std::size_t slot = SlotOf(kKeys[static_cast<std::size_t>(entry.id)]);
    while (slots[slot] != TagName::kOther) slot = (slot + 1) % kSlots;
    slots[slot] = entry.id;
  }
  return slots;
}();

// Eight bytes lowered at once: a byte from "A" to "Z" gains 0x20.
std::uint64_t LoweredWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t heptets = word & (0x7f * kOnes);
  const std::uint64_t at_least_a = heptets + (0x80 - 'A') * kOnes;
  const std::uint64_t beyond_z = heptets + (0x80 - 'Z' - 1) * kOnes;
  const std::uint64_t upper = at_least_a & ~beyond_z & ~word & (0x80 * kOnes);
  return word | (upper >> 2);
}

// KeyOf for a name with 16 bytes of the text readable from its start, a
// word at a time (the byte order of the machine's words is little-endian,
// as KeyOf packs them).
Key FastKeyOf(const char* name, std::size_t size) {
  std::uint64_t low;
  std::uint64_t high;
  std::memcpy(&low, name, 8);
  std::memcpy(&high, name + 8, 8);
  const auto keep = [](std::size_t bytes) {
    return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
  };
  Key key;
  key.low = LoweredWord(low) & keep(size);
  key.high = (LoweredWord(high) & keep(size > 8 ? size - 8 : 0)) | static_cast<std::uint64_t>(size)
                                                                       << 56;
  return key;
}

}  // namespace

TagName LookUpTagName(std::string_view name, std::size_t readable) {
  if (name.empty() || name.size() > kLongest) return TagName::kOther;
  const Key key = readable >= 16 && std::endian::native == std::endian::little
                      ? FastKeyOf(name.data(), name.size())
                      : KeyOf(name);
  for (std::size_t slot = SlotOf(key);; slot = (slot + 1) % kSlots) {
    const TagName id = kSlotTable[slot];
    if (id == TagName::kOther || kKeys[static_cast<std::size_t>(id)] == key) return id;
  }
}

}  // namespace velmar
