// Windows implementation of FileIo.h: wide-character names, files shared
// with other readers and writers, and a replace that keeps the target's
// attributes and security settings.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// <windows.h> names its own ReplaceFileW so; this file defines ours.
#undef ReplaceFile

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "FileIo.h"
#include "FileIoShared.h"

namespace velmar::fileio {
namespace {

// The plan the routines fall back on when a caller passes a null FaultPlan pointer, so the fault
// checks below can read a reference without a null test.
const FaultPlan kNoFaults;

// Win32 error codes as the portable error conditions the callers compare
// against (std::errc), so that messages and tests read the same everywhere.
std::error_code FromWin32(DWORD code) {
  // Any Win32 code not listed below maps to EIO, so an unexpected failure still yields a generic
  // I/O error and never an empty code.
  int value = EIO;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      value = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      value = EACCES;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      value = EBUSY;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      value = EEXIST;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      value = ENOSPC;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      value = ENOMEM;
      break;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      value = EINVAL;
      break;
    case ERROR_DIRECTORY:
      value = ENOTDIR;
      break;
    case ERROR_NOT_SAME_DEVICE:
      value = EXDEV;
      break;
  }
  // Using generic_category makes each code compare equal to the matching std::errc, so
  // ERROR_PATH_NOT_FOUND, for one, matches std::errc::no_such_file_or_directory.
  return {value, std::generic_category()};
}

// Must be called right after the failing Win32 call, before anything else can overwrite the
// thread's last-error value.
std::error_code LastError() { return FromWin32(::GetLastError()); }
std::error_code Errno(int value) { return {value, std::generic_category()}; }

// Owns one Win32 handle and closes it when destroyed, with INVALID_HANDLE_VALUE as the empty
// state; copying is deleted so a handle is never closed twice.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Resets the member on the first call, so later calls and the destructor return true without a
  // second CloseHandle; the result tells whether CloseHandle succeeded, which ReplaceFile checks.
  bool Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const BOOL closed = ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed != 0;
  }

 private:
  HANDLE handle_;
};

// Reads up to `count` bytes; returns the number read, or -1 with `error`.
std::int64_t ReadFully(HANDLE file, char* into, std::int64_t count, const FaultPlan& faults,
                       std::error_code& error) {
  // An injected read error fails before any byte is read, carrying the errno value from the plan.
  if (faults.read_error != 0) {
    error = Errno(faults.read_error);
    return -1;
  }
  // A short read halves the request, so a 10-byte disk file yields 5 bytes and ReadWholeFile then
  // reports kChangedWhileRead.
  if (faults.short_read) count /= 2;
  std::int64_t done = 0;
  while (done < count) {
    // ReadFile takes a DWORD count; chunks of at most 2^30 bytes keep the cast in range for
    // requests larger than 4 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<std::int64_t>(count - done, 1 << 30));
    DWORD got = 0;
    if (!::ReadFile(file, into + done, chunk, &got, nullptr)) {
      // On a pipe, a closed write end shows as ERROR_BROKEN_PIPE; that is the end of the data, and
      // the bytes read so far are returned.
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;  // the writer is done
      error = LastError();
      return -1;
    }
    // Success with zero bytes is end of file, so the result can be less than `count`.
    if (got == 0) break;
    done += got;
  }
  return done;
}

// Loops because WriteFile may put fewer bytes than asked; returns true only once all `count` bytes
// are written.
bool WriteFully(HANDLE file, const char* from, std::size_t count, const FaultPlan& faults,
                std::error_code& error) {
  std::int64_t written = 0;
  while (count > 0) {
    std::size_t chunk = std::min<std::size_t>(count, 1 << 30);
    // A non-negative write_limit caps the bytes this call writes: with a limit of 100 and 150
    // bytes, the first chunk is trimmed to 100 and the next pass fails with ENOSPC.
    if (faults.write_limit >= 0) {
      if (written >= faults.write_limit) {
        error = Errno(ENOSPC);
        return false;
      }
      chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(faults.write_limit - written));
    }
    DWORD put = 0;
    if (!::WriteFile(file, from, static_cast<DWORD>(chunk), &put, nullptr)) {
      error = LastError();
      return false;
    }
    from += put;
    written += put;
    count -= put;
  }
  return true;
}

// Reads a non-disk handle whose size is not known ahead: the buffer starts at 64 KiB and doubles
// each time a pass fills it exactly.
bool ReadStream(HANDLE file, ByteBlock& block, std::error_code& error, const FaultPlan& faults) {
  std::vector<char> bytes(1 << 16);
  std::size_t used = 0;
  while (true) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const std::int64_t got = ReadFully(
        file, bytes.data() + used, static_cast<std::int64_t>(bytes.size() - used), faults, error);
    if (got < 0) return false;
    used += static_cast<std::size_t>(got);
    // ReadFully returns fewer bytes than asked only at end of data or under an injected short
    // read, so room left in the buffer ends the loop.
    if (used < bytes.size()) break;
  }
  // The bytes are copied into an exactly sized ByteBlock; `block` is assigned only here, so a
  // failed read leaves it as it was.
  block = ByteBlock::Allocate(used);
  if (used != 0) std::memcpy(block.data(), bytes.data(), used);
  return true;
}

// The named temporary files of saves in progress, by their whole paths.
PendingTemporaries<std::wstring>& Pending() {
  // A function-local static, built on first use; every Create, Release and RemoveAll in this file
  // goes through this one registry.
  static PendingTemporaries<std::wstring> pending;
  return pending;
}

// The identity of the folder at `folder` (see FolderIdentity), or none
// where the system gives none.
FolderIdentity IdentityOf(const std::filesystem::path& folder) {
  // An empty folder means the current directory. FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open
  // a directory, and full sharing keeps the open from blocking others that hold it.
  Handle handle(::CreateFileW(folder.empty() ? L"." : folder.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  // A folder that can't be opened or queried gives the default identity, and names are then made
  // and checked against that.
  if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info)) return {};
  // The 64-bit file index is rebuilt from its two halves, the high word in the upper 32 bits.
  return {info.dwVolumeSerialNumber,
          static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

// Deletes the temporary file `name`, with its registry entry.
void RemoveName(const std::wstring& name) noexcept {
  // The delete's result is ignored and the lambda reports the name gone, so the entry leaves the
  // registry even when DeleteFileW fails.
  Pending().Release(name, [&] {
    ::DeleteFileW(name.c_str());
    return true;
  });
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& file_name, ByteBlock& block, std::error_code& error,
                   const FaultPlan* fault_plan) noexcept {
  const FaultPlan& faults = fault_plan ? *fault_plan : kNoFaults;
  // Every exception, allocation or other, becomes an error code, which keeps the noexcept promise.
  try {
    if (file_name.empty()) {
      error = Errno(ENOENT);
      return false;
    }
    // A directory is rejected up front with EISDIR; a missing file falls through to CreateFileW,
    // which then reports its own reason.
    const DWORD attributes = ::GetFileAttributesW(file_name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      error = Errno(EISDIR);
      return false;
    }
    // Sharing read, write and delete lets others keep using, renaming or deleting the file while
    // it is read; a change in size during the read is caught below.
    Handle file(::CreateFileW(
        file_name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) {
      error = LastError();
      return false;
    }
    // Pipes, consoles and character devices report no usable size, so they are read to their end
    // instead.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
      return ReadStream(file.get(), block, error, faults);
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
      error = LastError();
      return false;
    }
    // A size over PTRDIFF_MAX can't be one allocation, so it fails as ENOMEM before
    // ByteBlock::Allocate is tried.
    if (static_cast<std::uint64_t>(size.QuadPart) > PTRDIFF_MAX) {
      error = Errno(ENOMEM);
      return false;
    }
    ByteBlock bytes = ByteBlock::Allocate(static_cast<std::size_t>(size.QuadPart));
    const std::int64_t got = ReadFully(file.get(), bytes.data(), size.QuadPart, faults, error);
    if (got < 0) return false;
    char more;
    DWORD extra = 0;
    // The file changed if fewer bytes came than its size promised, or if one more byte can still
    // be read past that size, as when it grew after GetFileSizeEx.
    if (got != size.QuadPart || (::ReadFile(file.get(), &more, 1, &extra, nullptr) && extra > 0)) {
      error = MakeError(Failure::kChangedWhileRead);
      return false;
    }
    block = std::move(bytes);
    error.clear();
    return true;
  } catch (const std::bad_alloc&) {
    error = Errno(ENOMEM);
    return false;
  } catch (...) {
    error = Errno(EIO);
    return false;
  }
}

bool ReplaceFile(const std::filesystem::path& name, std::span<const char> bytes,
                 std::error_code& error, const WriteOptions& options,
                 const FaultPlan* fault_plan) noexcept {
  const FaultPlan& faults = fault_plan ? *fault_plan : kNoFaults;
  try {
    // Some calls (ReplaceFileW among them) want backslashes.
    const std::filesystem::path file_name = std::filesystem::path(name).make_preferred();
    if (file_name.empty()) {
      error = Errno(ENOENT);
      return false;
    }
    // The target's attributes decide both the directory check and, through `exists`, whether
    // ReplaceFileW or MoveFileExW installs the temporary below.
    const DWORD attributes = ::GetFileAttributesW(file_name.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      error = Errno(EISDIR);
      return false;
    }

    // A new file beside the target under a short temporary name.
    const std::filesystem::path folder = file_name.parent_path();
    // The identity goes into the temporary name's check digits, so only RemoveLeftovers for this
    // same folder treats the file as its own.
    const FolderIdentity identity = IdentityOf(folder);
    std::wstring temp_name;
    HANDLE created = INVALID_HANDLE_VALUE;
    // Up to 100 random names are tried; only ERROR_FILE_EXISTS, a clash with a file already there,
    // moves on to another name, and any other failure ends the save with its reason.
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
      const std::filesystem::path name = NewTemporaryName(identity);
      temp_name = (folder.empty() ? name : folder / name).wstring();
      DWORD reason = 0;
      // Create enters the path before CreateFileW runs and takes it out again if the create fails,
      // so a signal's clean-up sees every temporary that may exist.
      if (!Pending().Create(temp_name,
                            [&] {
                              // CREATE_NEW never opens an existing file, and share mode 0 keeps
                              // others from opening the temporary while it is written.
                              created = ::CreateFileW(temp_name.c_str(), GENERIC_WRITE, 0, nullptr,
                                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
                              // The last error is captured inside the lambda, before the
                              // registry's own bookkeeping runs.
                              reason = ::GetLastError();
                              return created != INVALID_HANDLE_VALUE;
                            }) &&
          reason != ERROR_FILE_EXISTS) {
        error = FromWin32(reason);
        return false;
      }
    }
    // Every one of the 100 names clashed with an existing file.
    if (created == INVALID_HANDLE_VALUE) {
      error = Errno(EEXIST);
      return false;
    }
    // From here the handle is owned; `fail` closes it before deleting, since a file held open
    // without delete sharing can't be deleted, and RemoveName then drops its entry.
    Handle temp(created);
    auto fail = [&](std::error_code reason) {
      error = reason;
      temp.Close();
      RemoveName(temp_name);
      return false;
    };
    // The order is write, flush, close, then replace, so the target is only replaced by contents
    // already flushed; each injected fault fails at its own step.
    if (!WriteFully(temp.get(), bytes.data(), bytes.size(), faults, error)) return fail(error);
    if (faults.fsync_error != 0) return fail(Errno(faults.fsync_error));
    if (!::FlushFileBuffers(temp.get())) return fail(LastError());
    // A failed close fails the save too, and `fail` then removes the temporary.
    if (!temp.Close()) return fail(LastError());
    if (faults.close_error != 0) return fail(Errno(faults.close_error));
    if (faults.rename_error != 0) return fail(Errno(faults.rename_error));
    // ReplaceFileW keeps the old file's attributes and security settings;
    // a file that does not exist yet is simply moved into place.
    DWORD reason = 0;
    // Release counts the temporary as gone only when the replace or move succeeded; otherwise it
    // stays registered and `fail` deletes it.
    if (!Pending().Release(temp_name, [&] {
          const BOOL replaced =
              exists ? ::ReplaceFileW(file_name.c_str(), temp_name.c_str(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                     : ::MoveFileExW(temp_name.c_str(), file_name.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
          reason = ::GetLastError();
          return replaced != 0;
        })) {
      return fail(FromWin32(reason));
    }
    if (options.modified) {
      std::error_code ignored;  // the contents are in place; the time is a courtesy
      std::filesystem::last_write_time(file_name, *options.modified, ignored);
    }
    error.clear();
    return true;
  } catch (const std::bad_alloc&) {
    error = Errno(ENOMEM);
    return false;
  } catch (...) {
    error = Errno(EIO);
    return false;
  }
}

// Run by the signal clean-up: deletes every registered temporary, after which any thread starting
// a create or release waits for the process to end.
void RemovePendingTemporaries() noexcept {
  Pending().RemoveAll([](const std::wstring& name) { ::DeleteFileW(name.c_str()); });
}

// Folders by path: Windows gives no descriptor to look names up in, so each
// call checks what it finds instead of relying on O_NOFOLLOW.

namespace {

namespace fs = std::filesystem;

// A reason holding no error is replaced by EIO, so a failure never leaves `error` clear.
bool Fail(std::error_code& error, const std::error_code& reason) {
  error = reason ? reason : Errno(EIO);
  return false;
}

// Names travel as UTF-8 in the interface, and as wide strings to Windows.
fs::path FromUtf8(std::string_view name) {
  // Building from std::u8string makes path read the bytes as UTF-8 instead of the system's narrow
  // code page.
  return fs::path(std::u8string(name.begin(), name.end()));
}
std::string ToUtf8(const fs::path& path) {
  const std::u8string bytes = path.u8string();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

Folder::~Folder() = default;
// The moved-from folder's path is cleared, so its valid() turns false.
Folder::Folder(Folder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
Folder& Folder::operator=(Folder&& other) noexcept {
  path_ = std::move(other.path_);
  other.path_.clear();
  return *this;
}
bool Folder::valid() const noexcept { return !path_.empty(); }

bool Folder::Open(const fs::path& path, Folder& folder, std::error_code& error) noexcept {
  try {
    const fs::path where = path.empty() ? fs::path(".") : path;
    std::error_code status;
    // A path that is not a directory gives ENOTDIR, unless the status query itself reported an
    // error, which is passed on.
    if (!fs::is_directory(where, status)) return Fail(error, status ? status : Errno(ENOTDIR));
    folder.path_ = where;
    return true;
  } catch (...) {
    return Fail(error, Errno(ENOMEM));
  }
}

bool Folder::Child(std::string_view name, Folder& child, std::error_code& error, bool create,
                   std::optional<fs::perms> permissions) const noexcept {
  try {
    const fs::path where = path_ / FromUtf8(name);
    std::error_code step;
    fs::file_status status = fs::symlink_status(where, step);
    // With `create`, a symbolic link at the name is removed and a real directory made in its
    // place; without it, a link is refused as ENOTDIR since symlink_status does not follow it.
    if (create && fs::is_symlink(status)) {
      fs::remove(where, step);
      if (step) return Fail(error, step);
      status = fs::file_status(fs::file_type::not_found);
    }
    // With `create`, a missing name is made; an existing non-directory, or without `create` a
    // missing name, gives ENOTDIR.
    if (create && !fs::exists(status)) {
      fs::create_directory(where, step);
      if (step) return Fail(error, step);
    } else if (!fs::is_directory(status)) {
      return Fail(error, Errno(ENOTDIR));
    }
    // Permissions are set only when creating, and also on a directory that already existed.
    if (create && permissions) {
      fs::permissions(where, *permissions, step);
      if (step) return Fail(error, step);
    }
    child.path_ = where;
    return true;
  } catch (...) {
    return Fail(error, Errno(ENOMEM));
  }
}

bool Folder::List(std::vector<Entry>& entries, std::error_code& error) const noexcept {
  try {
    entries.clear();
    std::error_code step;
    // The loop stops at the first iteration error, which is returned with the entries gathered so
    // far left in `entries`.
    for (fs::directory_iterator it(path_, step), end; !step && it != end; it.increment(step)) {
      // symlink_status classifies a link as kLink instead of by what it points to.
      const fs::file_status status = it->symlink_status(step);
      if (step) break;
      const Entry::Kind kind = fs::is_symlink(status)        ? Entry::kLink
                               : fs::is_directory(status)    ? Entry::kFolder
                               : fs::is_regular_file(status) ? Entry::kFile
                                                             : Entry::kSpecial;
      entries.push_back({ToUtf8(it->path().filename()), kind});
    }
    return step ? Fail(error, step) : true;
  } catch (...) {
    return Fail(error, Errno(ENOMEM));
  }
}

bool Folder::Info(std::string_view name, FileInfo& info, std::error_code& error) const noexcept {
  try {
    const fs::path where = path_ / FromUtf8(name);
    std::error_code step;
    // Permissions describe the entry itself, while the time and size follow a link; size is read
    // only for a regular file, otherwise info.size keeps its prior value.
    info.permissions = fs::symlink_status(where, step).permissions();
    if (!step) info.modified = fs::last_write_time(where, step);
    if (!step && fs::is_regular_file(fs::symlink_status(where)))
      info.size = fs::file_size(where, step);
    return step ? Fail(error, step) : true;
  } catch (...) {
    return Fail(error, Errno(ENOMEM));
  }
}

bool Folder::ReadLink(std::string_view name, std::string& target,
                      std::error_code& error) const noexcept {
  try {
    std::error_code step;
    target = ToUtf8(fs::read_symlink(path_ / FromUtf8(name), step));
    return step ? Fail(error, step) : true;
  } catch (...) {
    return Fail(error, Errno(ENOMEM));
  }
}

bool Folder::ReadFile(std::string_view name, ByteBlock& block,
                      std::error_code& error) const noexcept {
  try {
    // Goes through ReadWholeFile with no fault plan.
    return ReadWholeFile(path_ / FromUtf8(name), block, error);
  } catch (...) {
    return Fail(error, Errno(ENOMEM));
  }
}

bool Folder::WriteFile(std::string_view name, std::span<const char> bytes, std::error_code& error,
                       const WriteOptions& options, const FaultPlan* faults) const noexcept {
  try {
    // The caller's options are copied so replace_name can be forced on without changing theirs.
    WriteOptions replacing = options;
    replacing.replace_name = true;
    return ReplaceFile(path_ / FromUtf8(name), bytes, error, replacing, faults);
  } catch (...) {
    return Fail(error, Errno(ENOMEM));
  }
}

bool Folder::WriteLink(std::string_view name, const std::string& target,
                       std::error_code& error) const noexcept {
  try {
    // The link is made under a temporary name and then renamed over `name`, so a link already
    // there is replaced in one rename.
    const fs::path temp = path_ / NewTemporaryName(IdentityOf(path_));
    const std::wstring temp_name = temp.wstring();
    std::error_code step;
    // The temporary link is registered before it is made, as temporary files are.
    if (!Pending().Create(temp_name, [&] {
          fs::create_symlink(FromUtf8(target), temp, step);
          return !step;
        })) {
      return Fail(error, step);
    }
    if (!Pending().Release(temp_name, [&] {
          fs::rename(temp, path_ / FromUtf8(name), step);
          return !step;
        })) {
      // A failed rename leaves the temporary registered; RemoveName deletes it and drops the
      // entry.
      RemoveName(temp_name);
      return Fail(error, step);
    }
    return true;
  } catch (...) {
    return Fail(error, Errno(ENOMEM));
  }
}

bool Folder::IsTemporary(std::string_view name) const noexcept {
  // The form test spares opening the folder for its identity when the name can't match.
  return HasTemporaryForm(name) && IsTemporaryNameOf(name, IdentityOf(path_));
}

int Folder::RemoveLeftovers() const noexcept {
  try {
    std::vector<Entry> entries;
    std::error_code step;
    if (!List(entries, step)) return 0;
    // Only temporaries unmodified for over a minute are removed, so a file written within the last
    // minute, perhaps by a save still running, stays.
    const auto stale = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    const FolderIdentity identity = IdentityOf(path_);
    int removed = 0;
    for (const Entry& entry : entries) {
      // Folders are never removed; files, links and special entries count only when their name
      // checks against this folder's identity.
      if (entry.kind == Entry::kFolder || !IsTemporaryNameOf(entry.name, identity)) continue;
      const fs::path where = path_ / FromUtf8(entry.name);
      // A failed time query sets `step` and skips the entry; the count rises only when fs::remove
      // reports a removal.
      if (fs::last_write_time(where, step) < stale && !step && fs::remove(where, step)) ++removed;
    }
    return removed;
  } catch (...) {
    return 0;
  }
}

// Windows has no flush for many files at once: each file is replaced as it
// is added, and Commit() only reports that all went well.
struct WriteGroup::Staged {};

WriteGroup::WriteGroup() noexcept = default;
WriteGroup::~WriteGroup() = default;

// Counts files added since the last Commit, each already replaced on disk.
std::size_t WriteGroup::size() const noexcept { return files_.size(); }

bool WriteGroup::Add(const Folder& folder, std::string_view name, std::span<const char> bytes,
                     std::error_code& error, const WriteOptions& options,
                     const FaultPlan* faults) noexcept {
  try {
    // Room is reserved before the write, so the push_back after a successful write can't throw and
    // a written file is always counted; growth goes 0 to 16, 16 to 48.
    if (files_.size() == files_.capacity()) files_.reserve(2 * files_.size() + 16);
  } catch (...) {
    return Fail(error, Errno(ENOMEM));
  }
  if (!folder.WriteFile(name, bytes, error, options, faults)) return false;
  files_.push_back({});
  bytes_ += bytes.size();
  return true;
}

// Same as the Folder overload but with a whole path and the caller's options unchanged.
bool WriteGroup::Add(const fs::path& file_name, std::span<const char> bytes, std::error_code& error,
                     const WriteOptions& options, const FaultPlan* faults) noexcept {
  try {
    if (files_.size() == files_.capacity()) files_.reserve(2 * files_.size() + 16);
  } catch (...) {
    return Fail(error, Errno(ENOMEM));
  }
  if (!ReplaceFile(file_name, bytes, error, options, faults)) return false;
  files_.push_back({});
  bytes_ += bytes.size();
  return true;
}

// Each file was already replaced in Add, so every slot of `errors` is an empty code and Commit
// always returns true; if the vector can't be sized it is left empty.
bool WriteGroup::Commit(std::vector<std::error_code>& errors) noexcept {
  try {
    errors.assign(files_.size(), {});
  } catch (...) {
    errors.clear();
  }
  // The group is emptied, ready for the next set of files.
  files_.clear();
  bytes_ = 0;
  return true;
}

}  // namespace velmar::fileio
