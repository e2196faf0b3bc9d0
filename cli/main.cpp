// htmlcompress: makes HTML files smaller, one page or a whole site.
//
//   htmlcompress [OPTIONS] [SOURCE [TARGET]]     (or SOURCE -o TARGET)
//   htmlcompress [OPTIONS] --recursive SRC DST
//   htmlcompress [OPTIONS] --in-place FILE...
//   htmlcompress [OPTIONS] --out-dir DIR FILE...
//
// Exit status: 0 on success, 1 when reading or writing fails (or --verify
// kept a page), 2 on a usage error.

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "Batch.h"
#include "CommandLine.h"
#include "CompressPage.h"
#include "HTMLCompressor.h"
#include "Interrupts.h"
#include "Names.h"
#include "Terminal.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace {

using htmlcompress::Error;
using htmlcompress::Flags;
using htmlcompress::kExitFailure;
using htmlcompress::kExitSuccess;
using htmlcompress::kExitUsage;
using htmlcompress::Mode;

// Throws std::bad_alloc when the input does not fit in memory. Stops at the
// first end of file: on a terminal one Ctrl-D (Ctrl-Z on Windows) ends it.
bool ReadStandardInput(std::string& bytes) {
  char chunk[1 << 16];
  while (true) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
    bytes.append(chunk, got);
    if (got < sizeof chunk) return std::ferror(stdin) == 0;
  }
}

bool WriteStandardOutput(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
         std::fflush(stdout) == 0;
}

using htmlcompress::NameOf;
using htmlcompress::PathOf;
using htmlcompress::Quoted;

namespace fs = std::filesystem;

// --recursive, --in-place and --out-dir.
int RunBatch(const Flags& flags) {
  htmlcompress::BatchSettings settings;
  settings.options = flags.options;
  settings.jobs = flags.jobs;
  // The progress line and the summary are for a person at a terminal; in a
  // pipe or a build log a batch that went well prints nothing but what
  // --stats asks for.
  const bool terminal = ::isatty(2);
  settings.quiet = flags.quiet;
  settings.summary = !flags.quiet && (terminal || flags.stats);
  settings.stats = flags.stats;
  settings.verify = flags.verify;
  settings.progress = !flags.quiet && terminal;
  settings.escape_codes = htmlcompress::PrepareTerminal();
  // However many workers are asked for, each needs room for the files it
  // holds open: as many run as the limit on open files leaves room for.
  htmlcompress::RaiseDescriptorLimit();
  const htmlcompress::DescriptorShare share =
      htmlcompress::ShareDescriptors(flags.jobs, flags.mode == Mode::kRecursive);
  settings.jobs = share.workers;
  settings.group_files = share.group_files;
  std::vector<htmlcompress::Job> jobs;
  std::error_code error;
  htmlcompress::Mirror mirror;
  mirror.source.SetCapacity(share.open_folders);
  mirror.target.SetCapacity(share.open_folders);
  if (flags.mode == Mode::kRecursive) {
    mirror.source_path = PathOf(flags.files[0]);
    mirror.target_path = PathOf(flags.files[1]);
    if (!fs::is_directory(mirror.source_path, error)) {
      Error("cannot read " + Quoted(NameOf(mirror.source_path)) + ": " +
            (error ? error.message() : std::string("Not a directory")));
      return kExitFailure;
    }
    // A mirror inside its own source would copy itself without end.
    const fs::path from = fs::weakly_canonical(mirror.source_path, error);
    const fs::path to = fs::weakly_canonical(mirror.target_path, error);
    const auto [end, rest] = std::mismatch(from.begin(), from.end(), to.begin(), to.end());
    if (end == from.end()) {
      Error(Quoted(NameOf(mirror.target_path)) + " lies inside " +
            Quoted(NameOf(mirror.source_path)) + ": the mirror would copy itself");
      return kExitUsage;
    }
    if (!htmlcompress::PlanMirror(mirror, jobs, settings.failed_before, settings.skipped_before)) {
      return kExitFailure;
    }
    settings.mirror = &mirror;
  } else {
    for (const std::string& pattern : flags.unmatched) {
      Error("no file matches " + Quoted(pattern));
      ++settings.failed_before;
    }
    // A file named twice is compressed once; two files that would land on
    // one name in --out-dir are refused before anything is written.
    std::map<fs::path, fs::path> targets;
    for (const std::string& file : flags.files) {
      const fs::path source = PathOf(file).lexically_normal();
      const fs::path target =
          flags.mode == Mode::kInPlace ? source : PathOf(flags.out_dir) / PathOf(file).filename();
      const auto [it, added] = targets.try_emplace(target, source);
      if (added) {
        jobs.push_back(
            {source, target, htmlcompress::FolderTree::kRoot, true, fs::file_size(source, error)});
      } else if (it->second != source) {
        Error("--out-dir would write both " + Quoted(NameOf(it->second)) + " and " +
              Quoted(NameOf(source)) + " to " + Quoted(NameOf(target)) +
              " (see htmlcompress --help)");
        return kExitUsage;
      }
    }
    if (!flags.out_dir.empty()) {
      fs::create_directories(PathOf(flags.out_dir), error);
      if (error) {
        Error("cannot create " + Quoted(flags.out_dir) + ": " + error.message());
        return kExitFailure;
      }
    }
    // Temporary files a killed run left in the folders about to be written.
    std::set<fs::path> folders;
    for (const htmlcompress::Job& job : jobs) folders.insert(job.target.parent_path());
    for (const fs::path& folder : folders) {
      velmar::fileio::Folder open;
      if (velmar::fileio::Folder::Open(folder, open, error)) open.RemoveLeftovers();
    }
  }
  const int failures = htmlcompress::RunJobs(std::move(jobs), settings);
  return failures == 0 ? kExitSuccess : kExitFailure;
}

int RealMain(int argc, char** argv) {
  Flags flags;
  if (std::optional<int> status =
          htmlcompress::ReadFlags(htmlcompress::CommandLineWords(argc, argv), flags)) {
    return *status;
  }
  if (flags.mode != Mode::kSingle) return RunBatch(flags);

  velmar::THTMLCompressor compressor;
  htmlcompress::ApplyOptionSet(flags.options, compressor);
  const std::string& source = flags.source;
  const std::string& target = flags.target;
  std::error_code error;
  if (source == "-") {
    std::string input;
    if (!ReadStandardInput(input)) {
      Error("cannot read standard input: " +
            std::error_code(errno, std::system_category()).message());
      return kExitFailure;
    }
    if (!compressor.LoadFromMemory(input)) {
      Error("out of memory");
      return kExitFailure;
    }
  } else if (!compressor.LoadFromFile(PathOf(source), error)) {
    Error(error == std::errc::not_enough_memory
              ? std::string("out of memory")
              : "cannot read " + Quoted(source) + ": " + error.message());
    return kExitFailure;
  }

  htmlcompress::PageOutcome outcome;
  try {
    outcome = htmlcompress::CompressPage(compressor, flags.verify);
  } catch (const std::bad_alloc&) {
    Error("out of memory");
    return kExitFailure;
  }
  const std::string name = source == "-" ? std::string("standard input") : Quoted(source);
  if (outcome.kept) Error(name + ": " + *outcome.kept);

  if (target == "-") {
    if (!WriteStandardOutput(compressor.Document())) {
      Error("cannot write standard output: " +
            std::error_code(errno, std::system_category()).message());
      return kExitFailure;
    }
  } else if (!compressor.SaveToFile(PathOf(target), error)) {
    Error("cannot write " + Quoted(target) + ": " + error.message());
    return kExitFailure;
  }

  if (flags.stats) {
    std::fputs(htmlcompress::StatsLine(name, static_cast<std::uintmax_t>(compressor.Size()),
                                       compressor.Document().size(), outcome.StatsNote())
                   .c_str(),
               stderr);
  }
  return outcome.kept ? kExitFailure : kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The bytes through a pipe are the bytes through files: no LF becomes
  // CR LF, and a byte 0x1A ends nothing.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  htmlcompress::PrepareTerminal();
#ifdef SIGXFSZ
  // Past a file-size limit, a write should fail and be reported, and the
  // temporary file be removed, rather than the process being killed.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // Before any other thread starts, so that all of them leave the signals
  // to it.
  htmlcompress::HandleInterrupts();
  try {
    return RealMain(argc, argv);
  } catch (const std::bad_alloc&) {
    Error("out of memory");
    return kExitFailure;
  }
}
