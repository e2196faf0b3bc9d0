// What both implementations of FileIo.h share: the temporary names, and
// the registry of those in use that a signal's clean-up removes. Internal
// to the file layer (and to the tests, which make a leftover with it).

#ifndef VELMAR_ENGINE_FILEIOSHARED_H_
#define VELMAR_ENGINE_FILEIOSHARED_H_

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::fileio {

// What makes a folder itself and no other: its device and inode (POSIX),
// or its volume's serial number and its file index (Windows). A folder
// moved keeps it; a copy has another.
struct FolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
};

// A new temporary name for a file in `folder`: ".htmlcompress-", 12 random
// hexadecimal digits, and 8 more that are a hash of those 12 and of the
// folder's identity. Only a name made here for this folder carries them.
std::string NewTemporaryName(const FolderIdentity& folder);

// Whether `name` was made by NewTemporaryName for `folder`. A name made for
// another folder, or by hand to look like one, passes with odds of 1 in
// 2^32.
bool IsTemporaryNameOf(std::string_view name, const FolderIdentity& folder) noexcept;
// Whether `name` has the form of a temporary name, for any folder: a
// quick test before IsTemporaryNameOf, never a reason to remove a file.
bool HasTemporaryForm(std::string_view name) noexcept;

// Blocks the calling thread until the process ends (the clean-up after a
// signal has begun, and the signal will end it).
[[noreturn]] void WaitForTheEnd() noexcept;

// The temporary files that have a name, in this process: each is entered
// as its name is made and left as its name goes (renamed over the target or
// removed), so that a signal's clean-up (RemoveAll) can remove them all.
//
// Making or giving up a name and entering or leaving it here are one step:
// the clean-up waits for the steps under way, and once it has begun no
// step starts (the thread waits for the end of the process). So no name is
// made that the clean-up misses, and none is removed that a rename has
// already made a target. Steps of different threads run side by side.
//
// `Key` is how the platform finds a name: a folder descriptor and the name
// (POSIX), or a whole path (Windows). The calls take a `Probe` that names
// the same without holding a copy, and that compares equal to its Key.
template <typename Key>
class PendingTemporaries {
 public:
  // Makes the name `name` with `make`, which returns whether it did (with
  // the system's reason kept where the platform keeps it), and enters it.
  // Throws std::bad_alloc, before anything is made.
  template <typename Probe, typename Make>
  bool Create(const Probe& name, Make&& make) {
    std::shared_lock step(steps_);
    if (closing_) {
      step.unlock();
      WaitForTheEnd();
    }
    {
      std::lock_guard lock(entries_mutex_);
      entries_.emplace_back(name);
    }
    const bool made = make();
    if (!made) Leave(name);
    return made;
  }

  // Gives up the name `name` with `give_up` (a rename, an unlink), which
  // returns whether the name is gone, and then leaves it here. Allocates
  // nothing: it runs where memory may have run out.
  template <typename Probe, typename GiveUp>
  bool Release(const Probe& name, GiveUp&& give_up) noexcept {
    std::shared_lock step(steps_);
    if (closing_) {
      step.unlock();
      WaitForTheEnd();
    }
    const bool gone = give_up();
    if (gone) Leave(name);
    return gone;
  }

  // Removes every entered name with `remove`; from then on no name is made
  // or given up in this process.
  template <typename Remove>
  void RemoveAll(Remove&& remove) noexcept {
    closing_ = true;  // steps that come now wait, so the lock is soon had
    std::unique_lock all_steps(steps_);
    std::lock_guard lock(entries_mutex_);
    for (const Key& key : entries_) remove(key);
    entries_.clear();
  }

 private:
  template <typename Probe>
  void Leave(const Probe& name) noexcept {
    std::lock_guard lock(entries_mutex_);
    const auto it = std::find(entries_.begin(), entries_.end(), name);
    if (it != entries_.end()) entries_.erase(it);
  }

  std::shared_mutex steps_;  // shared by each step, whole for the clean-up
  std::atomic<bool> closing_{false};
  std::mutex entries_mutex_;
  std::vector<Key> entries_;
};

}  // namespace velmar::fileio

#endif  // VELMAR_ENGINE_FILEIOSHARED_H_
