/*
 * Turns folder numbers into printable paths and, for one side of a mirror, keeps a bounded set of
 * folders open in least-recently-used order. Open climbs from a folder to its nearest held
 * ancestor. It then opens each child in turn and stores it through Insert, which moves it to the
 * front of used_ and drops the oldest beyond capacity. One mutex guards the cache's members; Find
 * and Insert expect it held.
 */
#include "FolderTree.h"

#include <algorithm>
#include <utility>

#include "Names.h"

namespace htmlcompress {

std::string FolderTree::FullPath(const std::filesystem::path& root, std::size_t folder,
                                 const std::string& name) const {
  constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  std::vector<std::size_t> chain;
  // kRoot adds no name of its own, so FullPath(root, kRoot) is the root alone.
  for (std::size_t at = folder; at != kRoot; at = nodes_[at].parent) chain.push_back(at);
  std::string path = NameOf(root);
  auto append = [&](const std::string& part) {
    // No separator is doubled after a root that already ends in one: root "site/", folders a then
    // b, and name "x.html" give "site/a/b/x.html" on POSIX.
    if (!path.empty() && path.back() != '/' && path.back() != kSeparator) path += kSeparator;
    path += part;
  };
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) append(nodes_[*it].name);
  if (!name.empty()) append(name);
  return path;
}

void FolderCache::SetRoot(velmar::fileio::Folder root) {
  std::lock_guard lock(mutex_);
  root_ = std::make_shared<const velmar::fileio::Folder>(std::move(root));
}

void FolderCache::SetCapacity(std::size_t capacity) {
  std::lock_guard lock(mutex_);
  // At least one, so the folder Insert has just put at the front is never the one it evicts.
  capacity_ = std::max<std::size_t>(capacity, 1);
}

std::shared_ptr<const velmar::fileio::Folder> FolderCache::Find(std::size_t folder) {
  if (folder == FolderTree::kRoot) return root_;
  if (folder >= slots_.size() || !slots_[folder].folder) return nullptr;
  // splice moves the list node without invalidating the iterator stored in the slot.
  used_.splice(used_.begin(), used_, slots_[folder].used);
  return slots_[folder].folder;
}

std::shared_ptr<const velmar::fileio::Folder> FolderCache::Insert(std::size_t folder,
                                                                  velmar::fileio::Folder opened) {
  // The tree is complete before the workers start, so growing the slots lazily to its size covers
  // every folder number.
  if (slots_.size() < tree_.size()) slots_.resize(tree_.size());
  Slot& slot = slots_[folder];
  if (slot.folder) {
    used_.splice(used_.begin(), used_, slot.used);
  } else {
    used_.push_front(folder);
    slot.used = used_.begin();
  }
  slot.folder = std::make_shared<const velmar::fileio::Folder>(std::move(opened));
  while (used_.size() > capacity_) {
    Slot& oldest = slots_[used_.back()];
    oldest.folder.reset();  // closed once no worker holds it
    used_.pop_back();
  }
  return slot.folder;
}

std::shared_ptr<const velmar::fileio::Folder> FolderCache::Keep(std::size_t folder,
                                                                velmar::fileio::Folder opened) {
  std::lock_guard lock(mutex_);
  return Insert(folder, std::move(opened));
}

std::shared_ptr<const velmar::fileio::Folder> FolderCache::Open(std::size_t folder,
                                                                std::error_code& error) {
  std::lock_guard lock(mutex_);
  if (!root_) {
    error = std::make_error_code(std::errc::bad_file_descriptor);
    return nullptr;
  }
  // Up to the nearest folder held open (the root at worst), then down
  // again, one openat() a step.
  std::vector<std::size_t> chain;
  std::shared_ptr<const velmar::fileio::Folder> at;
  // This stops at kRoot at the latest, since root_ was checked above. Example: folders 0, 3, 7
  // with 3 held give chain {7} and a single Child call.
  for (std::size_t up = folder; !(at = Find(up)); up = tree_.Parent(up)) chain.push_back(up);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    velmar::fileio::Folder child;
    // On failure the folders already opened on the way down stay cached.
    if (!at->Child(tree_.Name(*it), child, error)) return nullptr;
    at = Insert(*it, std::move(child));
  }
  return at;
}

}  // namespace htmlcompress
