/*
 * Name helpers behind the command line: reading its words, expanding Windows wildcards, and
 * matching a pattern against a name. ExpandWildcards lists each pattern's folder and keeps the
 * entries that are not folders and that MatchesWildcard accepts. The match compares ASCII letters
 * through Folded and steps "?" over a whole UTF-8 character.
 */
#include "Names.h"

#include <algorithm>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>
#endif

namespace htmlcompress {
namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The byte length of the UTF-8 character that starts with `lead`, so that
// "?" takes a whole character.
std::size_t CharacterLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  // UTF-8 lead-byte ranges: 0xf0 and up start four bytes, 0xe0 three and 0xc0 two. ASCII and stray
  // continuation bytes count as one.
  if (byte >= 0xf0) return 4;
  if (byte >= 0xe0) return 3;
  if (byte >= 0xc0) return 2;
  return 1;
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  // The classic two-cursor match: on a mismatch, the last "*" takes one
  // more byte. Linear in practice, and never worse than their product.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  // Example: "*.htm" against "a.htm". The star is noted at n 0, then '.' fails on 'a', so resume
  // becomes 1 and the rest matches byte for byte.
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      // Clamped so that a character cut short at the end of the name cannot carry n past it.
      n += std::min(CharacterLength(name[n]), name.size() - n);
    } else if (p < pattern.size() && Folded(pattern[p]) == Folded(name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> CommandLineWords(int argc, char** argv) {
#ifdef _WIN32
  (void)argv;
  std::vector<std::string> words;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return words;
  // Index 0, the program's name, is skipped. If the system cannot split the line, no words are
  // returned.
  for (int k = 1; k < count; ++k) words.push_back(NameOf(std::filesystem::path(wide[k])));
  ::LocalFree(wide);
  (void)argc;
  return words;
#else
  // With argc 0 both bounds are argv, which gives no words.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& files,
                                         std::vector<std::string>& unmatched) {
#ifdef _WIN32
  std::vector<std::string> expanded;
  for (const std::string& file : files) {
    const std::filesystem::path path = PathOf(file);
    const std::string pattern = NameOf(path.filename());
    // Only the last part is a pattern; the folder part is used as written.
    if (pattern.find_first_of("*?") == std::string::npos) {
      expanded.push_back(file);
      continue;
    }
    const std::filesystem::path folder = path.parent_path();
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end;
         !error && it != end; it.increment(error)) {
      const std::string name = NameOf(it->path().filename());
      if (name != "." && name != ".." && MatchesWildcard(pattern, name) &&
          !it->is_directory(error)) {
        found.push_back(NameOf(folder / it->path().filename()));
      }
    }
    if (found.empty()) {
      unmatched.push_back(file);
      continue;
    }
    // Sorted by byte order within each pattern, so every pattern's matches stay together, in the
    // order the words came.
    std::sort(found.begin(), found.end());
    expanded.insert(expanded.end(), found.begin(), found.end());
  }
  return expanded;
#else
  (void)unmatched;
  return files;
#endif
}

}  // namespace htmlcompress
