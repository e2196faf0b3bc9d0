// Batches: the mirror's plan, the workers, and the lines they print.
//
// Conventions:
//  1. A mirror is read and written entry by entry through folders held
//     open (fileio::Folder): no name is followed through a link and no path
//     grows past one name, so a link left in DST cannot send a write
//     outside it and a tree deeper than PATH_MAX mirrors like any other.
//  2. The mirror's folders form a table (FolderTree): a folder is a number
//     with its parent's number and its name, and a job names its file by
//     (folder, name). Each side opens a folder from its parent, held open
//     in a bounded cache (FolderCache), so that walking a tree costs time
//     and memory in proportion to its size, whatever its depth, within a
//     fixed number of descriptors. Full paths are made only for messages.
//  3. Every entry that cannot be read or written gets its own line and is
//     counted; nothing stops the rest of the batch.

#include "Batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "CompressPage.h"
#include "Figures.h"
#include "Names.h"
#include "Terminal.h"

namespace htmlcompress {
namespace {

namespace fs = std::filesystem;
using velmar::fileio::Entry;
using velmar::fileio::FileInfo;
using velmar::fileio::Folder;

constexpr std::string_view kHtmlExtensions[] = {".html",  ".htm",  ".shtml",  ".chtml",
                                                ".asp",   ".cfm",  ".dhtml",  ".dhtm",
                                                ".phtml", ".phtm", ".ephtml", ".ephtm"};

std::string Quoted(const fs::path& name) { return htmlcompress::Quoted(NameOf(name)); }
std::string Quoted(const std::string& name) { return htmlcompress::Quoted(std::string_view(name)); }

// What the workers share: the queue position, the counters, one lock for
// the lines they print.
struct Progress {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> processed{0};  // files read and written, or failed
  std::atomic<std::size_t> compressed{0};
  std::atomic<std::size_t> copied{0};
  std::atomic<int> failed{0};
  std::atomic<int> kept{0};                    // by --verify, and written
  std::atomic<int> unchanged{0};               // by the engine (its encoding), and written
  std::atomic<std::int64_t> verify_micros{0};  // summed over the workers
  std::atomic<std::uintmax_t> bytes_read{0};   // of files started, as their reading ends
  std::atomic<std::uintmax_t> bytes_in{0};
  std::atomic<std::uintmax_t> bytes_out{0};
  std::mutex output;
  std::string clear_line;  // clears the progress line, where one is shown
};

void Report(Progress& progress, const std::string& message) {
  std::lock_guard lock(progress.output);
  std::fputs(progress.clear_line.c_str(), stderr);
  Error(message);
}

std::string ReadFailure(const std::string& name, const std::error_code& error) {
  return error == std::errc::not_enough_memory
             ? "out of memory for " + Quoted(name)
             : "cannot read " + Quoted(name) + ": " + error.message();
}

// The names of a job's files as messages give them.
std::string SourceName(const Job& job, const Mirror* mirror) {
  return mirror ? mirror->tree.FullPath(mirror->source_path, job.folder, NameOf(job.source))
                : NameOf(job.source);
}
std::string TargetName(const Job& job, const Mirror* mirror) {
  return mirror ? mirror->tree.FullPath(mirror->target_path, job.folder, NameOf(job.target))
                : NameOf(job.target);
}

// A worker's view of the mirror: the folders of the last file, kept open
// for the next one in the same folder.
class MirrorFolders {
 public:
  explicit MirrorFolders(Mirror& mirror) : mirror_(mirror) {}

  // On failure `failed` is the folder that could not be opened.
  bool Open(std::size_t folder, std::error_code& error, std::string& failed) {
    if (source_ && target_ && folder == at_) return true;
    // Let the last ones go first: a worker holds two folders at a time.
    source_.reset();
    target_.reset();
    source_ = mirror_.source.Open(folder, error);
    if (!source_) {
      failed = mirror_.tree.FullPath(mirror_.source_path, folder);
      return false;
    }
    target_ = mirror_.target.Open(folder, error);
    if (!target_) {
      failed = mirror_.tree.FullPath(mirror_.target_path, folder);
      return false;
    }
    at_ = folder;
    return true;
  }
  const Folder& source() const { return *source_; }
  const Folder& target() const { return *target_; }

 private:
  Mirror& mirror_;
  std::size_t at_ = FolderTree::kRoot;
  std::shared_ptr<const Folder> source_;
  std::shared_ptr<const Folder> target_;
};

// A file written to a worker's group and not yet committed, with what its
// lines will say.
struct Written {
  const Job* job = nullptr;
  bool compress = true;
  bool kept = false;       // by --verify: counted as kept, not as compressed
  bool unchanged = false;  // left as it was by the engine (its encoding)
  std::uintmax_t before = 0;
  std::uintmax_t after = 0;
  std::string stats_note;
};

// A group is committed when it holds this many files or bytes: enough for
// the flushes of many small pages to wait together, few enough to bound
// the descriptors held (see ShareDescriptors) and the dirty memory waiting.
// (On 5,900 real pages, 1,024 files a group beat 128 by about 5%.)
constexpr std::size_t kGroupFiles = 1024;
constexpr std::uintmax_t kGroupBytes = std::uintmax_t{64} << 20;

// The open files a batch plans for (ShareDescriptors). What the process
// holds beside its workers: the standard streams, a mirror's two roots,
// the planner's folders, and room for the libraries.
constexpr std::size_t kProcessFiles = 32;
// What a worker holds beside its group: a mirror's two folders (two more
// while it walks to the next ones), the file it reads, and one spare.
constexpr std::size_t kWorkerFiles = 6;
// The fewest files a worker's group should hold: fewer workers with groups
// of that size beat more workers that flush file by file.
constexpr std::size_t kFewestGroupFiles = 8;

bool TooManyOpenFiles(const std::error_code& error) {
  return error == std::errc::too_many_files_open ||
         error == std::errc::too_many_files_open_in_system;
}

// Reads and compresses one job and adds its file to `group`; when the
// process runs out of descriptors, `commit_group` makes room first.
void RunJob(const Job& job, const BatchSettings& settings, velmar::THTMLCompressor& compressor,
            MirrorFolders* folders, velmar::fileio::WriteGroup& group,
            std::vector<Written>& written, const std::function<void()>& commit_group,
            Progress& progress) {
  const Mirror* mirror = settings.mirror;
  const auto source_name = [&] { return SourceName(job, mirror); };
  const auto target_name = [&] { return TargetName(job, mirror); };
  auto fail = [&](const std::string& message) {
    Report(progress, message);
    ++progress.failed;
    ++progress.processed;
  };
  try {
    if (written.size() == written.capacity()) written.reserve(2 * written.size() + 16);
  } catch (const std::bad_alloc&) {
    return fail("out of memory for " + Quoted(source_name()));
  }
  std::error_code error;
  FileInfo info;
  if (mirror) {
    std::string failed;
    if (!folders->Open(job.folder, error, failed)) {
      return fail("cannot open folder " + Quoted(failed) + ": " + error.message());
    }
    const std::string name = NameOf(job.source);
    velmar::ByteBlock block;
    if (!folders->source().Info(name, info, error) ||
        !folders->source().ReadFile(name, block, error)) {
      return fail(ReadFailure(source_name(), error));
    }
    compressor.LoadFromBlock(std::move(block));
  } else if (!compressor.LoadFromFile(job.source, error)) {
    return fail(ReadFailure(source_name(), error));
  }
  progress.bytes_read += static_cast<std::uintmax_t>(compressor.Size());

  PageOutcome outcome;
  if (job.compress) {
    try {
      outcome = CompressPage(compressor, settings.verify);
    } catch (const std::bad_alloc&) {
      return fail("out of memory for " + Quoted(source_name()));
    }
    progress.verify_micros += static_cast<std::int64_t>(outcome.verify_seconds * 1e6);
    if (outcome.kept) Report(progress, Quoted(source_name()) + ": " + *outcome.kept);
  }

  const std::string_view document = compressor.Document();
  const std::span<const char> bytes{document.data(), document.size()};
  // The file's entry is made before it joins the group, so that the two
  // stay in step: pushing it below cannot throw.
  Written entry;
  try {
    entry = {&job,
             job.compress,
             outcome.kept.has_value(),
             !outcome.unchanged.empty(),
             static_cast<std::uintmax_t>(compressor.Size()),
             static_cast<std::uintmax_t>(document.size()),
             outcome.StatsNote()};
  } catch (const std::bad_alloc&) {
    return fail("out of memory for " + Quoted(source_name()));
  }
  velmar::fileio::WriteOptions options;
  if (mirror) {
    // The copy has the source's permission bits from its first byte on,
    // and a copied file its time too.
    options.permissions = info.permissions;
    if (!job.compress) options.modified = info.modified;
  } else if (job.target != job.source) {
    options.permissions = fs::status(job.source, error).permissions();
    if (error) options.permissions.reset();
  }
  auto add = [&] {
    return mirror ? group.Add(folders->target(), NameOf(job.target), bytes, error, options)
                  : group.Add(job.target, bytes, error, options);
  };
  bool added = add();
  if (!added && TooManyOpenFiles(error) && group.size() > 0) {
    commit_group();
    added = add();
  }
  if (!added) return fail("cannot write " + Quoted(target_name()) + ": " + error.message());
  written.push_back(std::move(entry));
  ++progress.processed;
}

// Commits a worker's group and gives each of its files its line and figures.
void CommitGroup(velmar::fileio::WriteGroup& group, std::vector<Written>& written,
                 const BatchSettings& settings, Progress& progress) {
  if (group.size() == 0) return;
  std::vector<std::error_code> errors;
  const bool all = group.Commit(errors);
  for (std::size_t k = 0; k < written.size(); ++k) {
    const Written& file = written[k];
    const std::error_code error =
        k < errors.size()
            ? errors[k]
            : (all ? std::error_code() : std::make_error_code(std::errc::not_enough_memory));
    if (error) {
      Report(progress, "cannot write " + Quoted(TargetName(*file.job, settings.mirror)) + ": " +
                           error.message());
      ++progress.failed;
      continue;
    }
    progress.bytes_in += file.before;
    progress.bytes_out += file.after;
    if (file.kept) {
      ++progress.kept;
    } else if (file.unchanged) {
      ++progress.unchanged;
    } else {
      ++(file.compress ? progress.compressed : progress.copied);
    }
    if (settings.stats && file.compress) {
      std::lock_guard lock(progress.output);
      std::fputs(progress.clear_line.c_str(), stderr);
      std::fputs(StatsLine(Quoted(SourceName(*file.job, settings.mirror)), file.before, file.after,
                           file.stats_note)
                     .c_str(),
                 stderr);
    }
  }
  written.clear();
}

// "120/2,370 files, 14.2 MiB of 203 MiB, 96.1 MiB/s, 2 s left": sizes and
// rate in binary units alike.
std::string ProgressLine(std::size_t processed, std::size_t files, std::uintmax_t read,
                         std::uintmax_t total, double seconds) {
  const double rate = static_cast<double>(read) / std::max(seconds, 1e-9);  // bytes a second
  std::string line = Thousands(processed) + "/" + Counted(files, "file") + ", " + Readable(read) +
                     " of " + Readable(total);
  char figures[64];
  std::snprintf(figures, sizeof figures, ", %.1f MiB/s", rate / (1 << 20));
  line += figures;
  if (rate > 0) {
    std::snprintf(figures, sizeof figures, ", %.0f s left",
                  static_cast<double>(total - std::min(read, total)) / rate);
    line += figures;
  }
  return line;
}

// The summary line: what was done, what went wrong, and the figures.
std::string Summary(const Progress& progress, const BatchSettings& settings, int skipped,
                    double seconds) {
  const std::size_t written =
      progress.compressed + progress.copied + progress.kept + progress.unchanged;
  std::string summary = written == 0 ? std::string("nothing compressed")
                                     : Counted(progress.compressed, "file") + " compressed, " +
                                           std::to_string(progress.copied.load()) + " copied";
  if (progress.kept) summary += ", " + std::to_string(progress.kept.load()) + " kept uncompressed";
  if (progress.unchanged) {
    summary += ", " + std::to_string(progress.unchanged.load()) + " left unchanged (encoding)";
  }
  if (skipped) summary += ", " + std::to_string(skipped) + " skipped";
  if (progress.failed) summary += ", " + std::to_string(progress.failed.load()) + " failed";
  char figures[160];
  if (written > 0) summary += ", " + SizeChange(progress.bytes_in, progress.bytes_out);
  std::snprintf(figures, sizeof figures, ", %.2f s", seconds);
  summary += figures;
  if (settings.verify && settings.stats) {
    std::snprintf(figures, sizeof figures, " (verifying %.2f s of work)",
                  static_cast<double>(progress.verify_micros.load()) / 1e6);
    summary += figures;
  }
  return summary;
}

}  // namespace

void Error(const std::string& message) { std::cerr << "htmlcompress: " << message << '\n'; }

std::string Quoted(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Built piece by piece: GCC 12 warns falsely (-Wrestrict) about
  // "'" + std::string at -O2.
  std::string quoted(1, '\'');
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

std::string StatsLine(std::string_view name, std::uintmax_t before, std::uintmax_t after,
                      std::string_view note) {
  std::string line(name);
  line += ": " + SizeChange(before, after);
  if (!note.empty()) {
    line += ", ";
    line += note;
  }
  line += '\n';
  return line;
}

void ApplyOptionSet(const OptionSet& options, velmar::THTMLCompressor& compressor) {
  compressor.SetSimpleTags(options[0]);
  compressor.SetCenter(options[1]);
  compressor.SetInvCommas(options[2]);
  compressor.SetSpaces(options[3]);
  compressor.SetReturns(options[4]);
  compressor.SetAllReturns(options[5]);
  compressor.SetWebbots(options[6]);
  compressor.SetComments(options[7]);
  compressor.SetReferences(options[8]);
  compressor.SetDefaults(options[9]);
  compressor.SetMetaCharset(options[10]);
  compressor.SetEndTags(options[11]);
  compressor.SetTidy(options[12]);
}

bool IsHtmlName(const fs::path& name) {
  std::string extension = NameOf(name.extension());
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return std::find(std::begin(kHtmlExtensions), std::end(kHtmlExtensions), extension) !=
         std::end(kHtmlExtensions);
}

bool PlanMirror(Mirror& mirror, std::vector<Job>& jobs, int& failures, int& skipped) {
  std::error_code error;
  fs::create_directories(mirror.target_path, error);
  Folder root;
  if (error || !Folder::Open(mirror.target_path, root, error)) {
    Error("cannot create " + Quoted(mirror.target_path) + ": " + error.message());
    return false;
  }
  mirror.target.SetRoot(std::move(root));
  if (!Folder::Open(mirror.source_path, root, error)) {
    Error("cannot read " + Quoted(mirror.source_path) + ": " + error.message());
    return false;
  }
  mirror.source.SetRoot(std::move(root));
  const FolderTree& tree = mirror.tree;
  std::vector<Entry> entries;
  // The table is the queue: each folder is listed once, in the order found,
  // and adds its subfolders at the end.
  for (std::size_t folder = FolderTree::kRoot; folder < tree.size(); ++folder) {
    auto source_name = [&](const std::string& name = {}) {
      return Quoted(tree.FullPath(mirror.source_path, folder, name));
    };
    auto target_name = [&](const std::string& name = {}) {
      return Quoted(tree.FullPath(mirror.target_path, folder, name));
    };
    const std::shared_ptr<const Folder> source = mirror.source.Open(folder, error);
    if (!source || !source->List(entries, error)) {
      Error("cannot read folder " + source_name() + ": " + error.message());
      ++failures;
      continue;
    }
    const std::shared_ptr<const Folder> target = mirror.target.Open(folder, error);
    if (!target) {
      Error("cannot open folder " + target_name() + ": " + error.message());
      ++failures;
      continue;
    }
    target->RemoveLeftovers();  // of a killed run
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (const Entry& entry : entries) {
      FileInfo info;
      switch (entry.kind) {
        case Entry::kFolder: {
          Folder made;
          if (!target->Child(entry.name, made, error, /*create=*/true)) {
            Error("cannot create folder " + target_name(entry.name) + ": " + error.message());
            ++failures;
            break;
          }
          const std::size_t child = mirror.tree.Add(folder, entry.name);
          mirror.target.Keep(child, std::move(made));
          // Set once the folder's files are written: a read-only source
          // folder must not keep its mirror empty.
          if (source->Info(entry.name, info, error)) {
            mirror.folder_permissions.emplace_back(child, info.permissions);
          }
          break;
        }
        case Entry::kLink: {
          std::string to;
          if (!source->ReadLink(entry.name, to, error) ||
              !target->WriteLink(entry.name, to, error)) {
            Error("cannot write link " + target_name(entry.name) + ": " + error.message());
            ++failures;
          }
          break;
        }
        case Entry::kFile:
          // A temporary file of a run writing in SRC (a user's file that only
          // looks like one is copied as any other).
          if (source->IsTemporary(entry.name)) break;
          source->Info(entry.name, info, error);
          jobs.push_back(
              {PathOf(entry.name), PathOf(entry.name), folder, IsHtmlName(entry.name), info.size});
          break;
        case Entry::kSpecial:
          Error("skipped " + source_name(entry.name) + ": not a regular file");
          ++skipped;
          break;
      }
    }
  }
  return true;
}

void RaiseDescriptorLimit() {
#ifndef _WIN32
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);  // where refused, the old limit serves
  }
#endif
}

DescriptorShare ShareDescriptors(unsigned jobs, bool mirror) {
  DescriptorShare share;
  share.workers = std::max(jobs, 1u);
  share.group_files = kGroupFiles;
  share.open_folders = mirror ? 256 : 0;
#ifndef _WIN32
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return share;
  const auto total = static_cast<std::size_t>(limit.rlim_cur);
  const std::size_t beyond = total > kProcessFiles ? total - kProcessFiles : 0;
  if (mirror) share.open_folders = std::clamp<std::size_t>(beyond / 8, 4, 256);
  const std::size_t left = beyond > 2 * share.open_folders ? beyond - 2 * share.open_folders : 0;
  const std::size_t per_worker = kWorkerFiles + 2 * kFewestGroupFiles;
  share.workers =
      static_cast<unsigned>(std::clamp<std::size_t>(left / per_worker, 1, std::max(jobs, 1u)));
  const std::size_t each = left / share.workers;
  share.group_files =
      std::clamp<std::size_t>(each > kWorkerFiles ? (each - kWorkerFiles) / 2 : 0, 1, kGroupFiles);
#endif
  return share;
}

int RunJobs(std::vector<Job> jobs, const BatchSettings& settings) {
  // Largest first, so that one big page does not start last and run alone.
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](const Job& a, const Job& b) { return a.size > b.size; });
  Progress progress;
  progress.failed = settings.failed_before;
  std::uintmax_t total = 0;
  for (const Job& job : jobs) total += job.size;
  if (settings.progress) {
    // Where the terminal knows no escape codes (older Windows consoles),
    // blanks overwrite the line.
    progress.clear_line = settings.escape_codes
                              ? std::string("\r\033[K")
                              : "\r" + std::string(TerminalWidth() - 1, ' ') + "\r";
  }
  const auto started = std::chrono::steady_clock::now();
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };

  const std::size_t group_files = settings.group_files;
  auto work = [&] {
    velmar::THTMLCompressor compressor;  // each worker owns its own
    ApplyOptionSet(settings.options, compressor);
    std::optional<MirrorFolders> folders;
    if (settings.mirror) folders.emplace(*settings.mirror);
    velmar::fileio::WriteGroup group;
    std::vector<Written> written;
    const std::function<void()> commit = [&] { CommitGroup(group, written, settings, progress); };
    for (std::size_t i; (i = progress.next++) < jobs.size();) {
      RunJob(jobs[i], settings, compressor, folders ? &*folders : nullptr, group, written, commit,
             progress);
      if (group.size() >= group_files || group.bytes() >= kGroupBytes) commit();
    }
    commit();
  };
  // The calling thread works too; when the system refuses more threads,
  // the batch goes on with those it has.
  std::vector<std::thread> workers;
  const std::size_t wanted =
      std::min<std::size_t>(settings.jobs, std::max<std::size_t>(jobs.size(), 1));
  try {
    while (workers.size() + 1 < wanted) workers.emplace_back(work);
  } catch (const std::system_error&) {
  }

  std::mutex waiting;
  std::condition_variable finished;
  bool all_done = false;
  std::thread bar;
  if (settings.progress) {
    try {
      bar = std::thread([&] {
        std::unique_lock lock(waiting);
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return all_done; })) {
          std::lock_guard out(progress.output);
          std::string line =
              ProgressLine(progress.processed, jobs.size(), progress.bytes_read, total, seconds());
          // A line as wide as the terminal would wrap and leave a copy
          // behind at each update.
          line.resize(std::min(line.size(), TerminalWidth() - 1));
          std::fprintf(stderr, "%s%s", progress.clear_line.c_str(), line.c_str());
          std::fflush(stderr);
        }
      });
    } catch (const std::system_error&) {
      progress.clear_line.clear();  // no progress line, then
    }
  }
  work();
  for (std::thread& worker : workers) worker.join();
  {
    std::lock_guard lock(waiting);
    all_done = true;
  }
  finished.notify_one();
  if (bar.joinable()) {
    bar.join();
    std::fputs(progress.clear_line.c_str(), stderr);
  }

  if (Mirror* mirror = settings.mirror) {
    // Parents first, each found open from the step before.
    std::error_code error;
    for (const auto& [folder, permissions] : mirror->folder_permissions) {
      const std::shared_ptr<const Folder> parent =
          mirror->target.Open(mirror->tree.Parent(folder), error);
      Folder opened;
      if (!parent || !parent->Child(mirror->tree.Name(folder), opened, error, true, permissions)) {
        Error("cannot set the permissions of " +
              Quoted(mirror->tree.FullPath(mirror->target_path, folder)) + ": " + error.message());
        ++progress.failed;
      } else {
        mirror->target.Keep(folder, std::move(opened));
      }
    }
  }
  // After a failure the summary counts what went wrong, for the log too.
  const bool trouble = progress.failed + progress.kept + settings.skipped_before > 0;
  if (settings.summary || (trouble && !settings.quiet)) {
    Error(Summary(progress, settings, settings.skipped_before, seconds()));
  }
  return progress.failed + progress.kept;
}

}  // namespace htmlcompress
