// Many files at once: mirroring a site, replacing files in place, or
// compressing several files into one folder, on several threads.

#ifndef VELMAR_CLI_BATCH_H_
#define VELMAR_CLI_BATCH_H_

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FileIo.h"
#include "FolderTree.h"
#include "HTMLCompressor.h"

namespace htmlcompress {

// The seven options in the order SimpleTags, Center, InvCommas, Spaces,
// Returns, AllReturns, Webbots.
using OptionSet = std::array<bool, 13>;  // the seven, then the extras
void ApplyOptionSet(const OptionSet& options, velmar::THTMLCompressor& compressor);

// Every message of the command goes through here, as one line.
void Error(const std::string& message);
// A file name as messages quote it: 'name', with control characters
// escaped ('a\nb') so that the message stays one line.
std::string Quoted(std::string_view name);
// The --stats line of one file: "'NAME': N -> M bytes (-P%)", then
// ", NOTE" when `note` is not empty; newline included. `name` is given as
// the line shows it (quoted, or "standard input").
std::string StatsLine(std::string_view name, std::uintmax_t before, std::uintmax_t after,
                      std::string_view note = {});

// One file to write: compressed, or copied unchanged (with its times). In a
// mirror both names are the file's name in `folder` of the mirror's tree
// (in SRC and in DST); otherwise they are paths.
struct Job {
  std::filesystem::path source;
  std::filesystem::path target;
  std::size_t folder = FolderTree::kRoot;
  bool compress = true;
  std::uintmax_t size = 0;
};

// SRC and DST of a mirror: the tree of their folders, each side's folders
// held open (the roots for the whole run), and the folders' permission
// bits, set once their files are written.
struct Mirror {
  std::filesystem::path source_path;
  std::filesystem::path target_path;
  FolderTree tree;
  FolderCache source{tree};
  FolderCache target{tree};
  std::vector<std::pair<std::size_t, std::filesystem::perms>> folder_permissions;
};

// Raises the process's soft limit on open files to its hard limit, as
// build tools do: a batch holds many files open at once.
void RaiseDescriptorLimit();

// How a batch shares out the files it may hold open (RLIMIT_NOFILE): the
// workers it runs (no more than asked), the files each may hold in its
// group until committed (two descriptors each), and the folders each side
// of a mirror keeps open (none outside a mirror). Room is left for what
// each worker holds anyway and for the process itself.
struct DescriptorShare {
  unsigned workers = 1;
  std::size_t group_files = 1;
  std::size_t open_folders = 0;
};
DescriptorShare ShareDescriptors(unsigned jobs, bool mirror);

struct BatchSettings {
  OptionSet options{};
  unsigned jobs = 1;               // worker threads
  std::size_t group_files = 1024;  // files a worker's group holds at most
  bool progress = false;           // an updating line on standard error
  bool escape_codes = true;        // the terminal clears a line on "\033[K"
  bool quiet = false;              // no summary line, even after a failure
  bool summary = false;            // a summary line, even when all went well
  bool stats = false;              // a line per compressed file
  bool verify = false;             // keep pages that do not read the same uncompressed
  Mirror* mirror = nullptr;        // the jobs are a mirror's
  int failed_before = 0;           // entries that failed while planning
  int skipped_before = 0;          // special files left out while planning
};

// Whether the name matches one of the HTML patterns (*.html, *.htm, ...),
// in any letter case.
bool IsHtmlName(const std::filesystem::path& name);

// Creates DST's folders and links for a mirror of SRC, and lists the files
// to write. Each entry that fails or is skipped gets its own line and is
// counted; the rest goes on. Returns false only when SRC or DST cannot be
// opened at all.
bool PlanMirror(Mirror& mirror, std::vector<Job>& jobs, int& failures, int& skipped);

// Runs the jobs, largest first; returns the number of entries that failed
// (planning included) or were kept uncompressed by --verify.
int RunJobs(std::vector<Job> jobs, const BatchSettings& settings);

}  // namespace htmlcompress

#endif  // VELMAR_CLI_BATCH_H_
