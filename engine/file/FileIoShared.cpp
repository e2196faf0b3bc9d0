// The parts of FileIo.h that are the same on every system.

#include "FileIoShared.h"

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "FileIo.h"

namespace velmar::fileio {
namespace {

constexpr std::string_view kTemporaryPrefix = ".htmlcompress-";
constexpr std::size_t kRandomDigits = 12;
constexpr std::size_t kCheckDigits = 8;

// The finalizer of splitmix64: every bit of the result depends on every
// bit of `x`.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9;
  x ^= x >> 27;
  x *= 0x94d049bb133111eb;
  return x ^ (x >> 31);
}

// The check digits of a temporary name: 32 bits that bind its random
// digits to the folder it is made in.
std::uint64_t Check(std::uint64_t bits, const FolderIdentity& folder) {
  return Mix(Mix(Mix(bits ^ 0x68746d6c636f6d70) ^ folder.volume) ^ folder.file) >> 32;
}

// Appends the low 4 * `digits` bits of `value` as lowercase hexadecimal,
// the highest first.
void AppendHex(std::uint64_t value, std::size_t digits, std::string& to) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t k = digits; k-- > 0;) to += kHex[(value >> (4 * k)) & 15];
}

// Reads lowercase hexadecimal digits, as AppendHex writes them.
bool ReadHex(std::string_view digits, std::uint64_t& value) {
  value = 0;
  for (const char c : digits) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

class FailureCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "htmlcompress"; }
  std::string message(int value) const override {
    switch (static_cast<Failure>(value)) {
      case Failure::kChangedWhileRead:
        return "changed while being read";
      case Failure::kNotRegular:
        return "not a regular file";
    }
    return "unknown failure";
  }
};

}  // namespace

const std::error_category& FailureCategory() noexcept {
  static const FailureCategoryImpl category;
  return category;
}

std::error_code MakeError(Failure failure) noexcept {
  return {static_cast<int>(failure), FailureCategory()};
}

std::string NewTemporaryName(const FolderIdentity& folder) {
  thread_local std::mt19937_64 random{std::random_device{}() ^
                                      std::hash<std::thread::id>{}(std::this_thread::get_id())};
  const std::uint64_t bits = random() & ((std::uint64_t{1} << (4 * kRandomDigits)) - 1);
  std::string name(kTemporaryPrefix);
  AppendHex(bits, kRandomDigits, name);
  AppendHex(Check(bits, folder), kCheckDigits, name);
  return name;
}

bool HasTemporaryForm(std::string_view name) noexcept {
  return name.size() == kTemporaryPrefix.size() + kRandomDigits + kCheckDigits &&
         name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix;
}

bool IsTemporaryNameOf(std::string_view name, const FolderIdentity& folder) noexcept {
  if (!HasTemporaryForm(name)) return false;
  std::uint64_t bits = 0;
  std::uint64_t check = 0;
  name.remove_prefix(kTemporaryPrefix.size());
  return ReadHex(name.substr(0, kRandomDigits), bits) &&
         ReadHex(name.substr(kRandomDigits), check) && check == Check(bits, folder);
}

void WaitForTheEnd() noexcept {
  while (true) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace velmar::fileio
