// The folders of a mirror as a table: each folder is a number, with its
// parent's number and its own name, so that a job names its file by
// (folder, name) however deep the tree, and a folder is opened relative to
// its parent, never again from the root.
//
// A FolderCache keeps a bounded number of one side's folders (SRC's or
// DST's) open, the most recently used, so that a tree of any depth is
// walked with a fixed number of descriptors and each folder is opened about
// once: opening a folder whose parent is held costs one openat().

#ifndef VELMAR_CLI_FOLDERTREE_H_
#define VELMAR_CLI_FOLDERTREE_H_

#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "FileIo.h"

namespace htmlcompress {

class FolderTree {
 public:
  static constexpr std::size_t kRoot = 0;

  FolderTree() { nodes_.push_back({kRoot, {}}); }

  // A new folder `name` in `parent`; returns its number. Not thread-safe:
  // only the planner adds, before the workers start.
  std::size_t Add(std::size_t parent, std::string name) {
    nodes_.push_back({parent, std::move(name)});
    return nodes_.size() - 1;
  }
  std::size_t size() const { return nodes_.size(); }
  std::size_t Parent(std::size_t folder) const { return nodes_[folder].parent; }
  const std::string& Name(std::size_t folder) const { return nodes_[folder].name; }

  // `root`, the names from the root down to `folder`, and `name`, joined
  // by the system's separator: a path for messages, built when one is
  // printed.
  std::string FullPath(const std::filesystem::path& root, std::size_t folder,
                       const std::string& name = {}) const;

 private:
  struct Node {
    std::size_t parent;
    std::string name;
  };
  std::vector<Node> nodes_;
};

// One side's folders held open; thread-safe.
class FolderCache {
 public:
  explicit FolderCache(const FolderTree& tree) : tree_(tree) {}

  // The root (the folder the user named), held for the whole run, and how
  // many other folders stay open at most.
  void SetRoot(velmar::fileio::Folder root);
  void SetCapacity(std::size_t capacity);

  // Folder `folder`, opened from its nearest ancestor held open, each step
  // without following a link. The descriptor stays open while the result is
  // held, even once the cache lets it go. Null on failure, with `error`.
  std::shared_ptr<const velmar::fileio::Folder> Open(std::size_t folder, std::error_code& error);
  // Holds `opened`, the folder `folder` just opened or made elsewhere.
  std::shared_ptr<const velmar::fileio::Folder> Keep(std::size_t folder,
                                                     velmar::fileio::Folder opened);

 private:
  struct Slot {
    std::shared_ptr<const velmar::fileio::Folder> folder;
    std::list<std::size_t>::iterator used;  // its place in `used_`
  };
  // The held folder `folder` (marked as just used), or null. Under mutex_.
  std::shared_ptr<const velmar::fileio::Folder> Find(std::size_t folder);
  std::shared_ptr<const velmar::fileio::Folder> Insert(std::size_t folder,
                                                       velmar::fileio::Folder opened);

  const FolderTree& tree_;
  std::mutex mutex_;
  std::shared_ptr<const velmar::fileio::Folder> root_;
  std::size_t capacity_ = 16;
  std::vector<Slot> slots_;      // by folder number
  std::list<std::size_t> used_;  // the held folders, the most recently used first
};

}  // namespace htmlcompress

#endif  // VELMAR_CLI_FOLDERTREE_H_
