// File names as the command holds them: UTF-8 text on Windows (where the
// command line arrives as UTF-16 and the system takes wide names), the
// bytes as they are elsewhere. Every name that becomes a path, or a path
// that becomes text for a message, passes through here, never through
// std::filesystem::path's own narrow conversions, which on Windows use the
// ANSI code page and lose every character outside it.

#ifndef VELMAR_CLI_NAMES_H_
#define VELMAR_CLI_NAMES_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace htmlcompress {

inline std::filesystem::path PathOf(std::string_view name) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
  return std::filesystem::path(std::string(name));
#endif
}

inline std::string NameOf(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
#else
  return path.string();
#endif
}

// The command line's words after the program's name, as names above: on
// Windows read again as UTF-16 from the system (argv holds them in the ANSI
// code page, with "?" for what it cannot show).
std::vector<std::string> CommandLineWords(int argc, char** argv);

// Windows: each word of `files` that holds "*" or "?" in its last part,
// replaced by the files in that folder that it matches (any letter case, in
// name order), as cmd.exe leaves it to programs to do; a word that matches
// nothing goes to `unmatched`. Elsewhere the shell has done this already
// and the words stay.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& files,
                                         std::vector<std::string>& unmatched);

// Whether `name` matches `pattern` ("*" any run, "?" any one character),
// ASCII letters in any case.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace htmlcompress

#endif  // VELMAR_CLI_NAMES_H_
