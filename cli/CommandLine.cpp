// ReadFlags: CLI11 parses, then the forms are checked here, so that every
// usage error is one clear line.

#include "CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <iostream>
#include <string_view>
#include <thread>

#include "CompressPage.h"
#include "Names.h"
#include "Version.h"

#ifdef _WIN32
#include <io.h>
// On Windows the C runtime names the call _isatty; this maps the POSIX name onto it so the
// standard-input check in ReadFlags compiles on both platforms.
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace htmlcompress {
namespace {

// The option names of --options, in the order of OptionSet.
constexpr std::array<std::string_view, 13> kOptionNames = {
    "SimpleTags", "Center",     "InvCommas", "Spaces",      "Returns", "AllReturns", "Webbots",
    "Comments",   "References", "Defaults",  "MetaCharset", "EndTags", "Tidy"};
// Indexes below this are what "all" turns on. A name after "all" is accepted only at or above it,
// so "all,Comments" adds an extra while "all,Center" is refused.
constexpr std::size_t kSeven = 7;  // the options before them; the extras follow

// HelpFormatter::make_usage returns this in place of the usage line CLI11 would build from the
// defined options.
constexpr std::string_view kUsage =
    "Usage:\n"
    "  htmlcompress [OPTIONS] [SOURCE [TARGET]]     one page; SOURCE - or none reads\n"
    "                                               standard input, TARGET - or none\n"
    "                                               writes standard output\n"
    "  htmlcompress [OPTIONS] SOURCE -o TARGET\n"
    "  htmlcompress [OPTIONS] --recursive SRC DST   mirror folder SRC into DST\n"
    "  htmlcompress [OPTIONS] --in-place FILE...    replace each FILE by its compressed form\n"
    "  htmlcompress [OPTIONS] --out-dir DIR FILE... compress each FILE into folder DIR\n"
    "\n"
    "A TARGET that is a folder gets the page under its own name. A TARGET that\n"
    "is another existing HTML page is refused (a shell turns *.html into two\n"
    "names); -o TARGET replaces it.\n";

constexpr std::string_view kOptionNamesHelp =
    "Option names for --options LIST (comma-separated, any letter case; all for\n"
    "the seven, max for the seven and the extras, either followed by -NAME,...\n"
    "to leave some out; all,EXTRA,... to add extras; or none):\n"
    "  SimpleTags   <strong>, <em>, <strike> become <b>, <i>, <s>\n"
    "  Center       <p align=center>...</p> becomes <center>...</center>\n"
    "  InvCommas    drops the quotes a browser does not need: href=\"x\" -> href=x\n"
    "  Spaces       collapses runs of blanks; drops a blank before a tag's >\n"
    "  Returns      collapses runs of line breaks (when AllReturns is off)\n"
    "  AllReturns   removes line breaks next to blanks and block tags, never\n"
    "               between two words\n"
    "  Webbots      removes FrontPage webbot tags (with Returns or AllReturns)\n"
    "Without --options, all seven are on. The extras go further, and only when\n"
    "named; pick them for pages that only browsers read:\n"
    "  Comments     removes comments, but not conditional comments, server-side\n"
    "               includes, <!--! ...--> or webbot comments\n"
    "  References   &lt; &gt; &amp; &quot; &apos; become < > & \" ' in text, where\n"
    "               a browser reads the same\n"
    "  Defaults     drops attributes a browser assumes: type=text/javascript on a\n"
    "               script, type=text/css on a style or link, method=get on a form\n"
    "               (not for pages whose style sheets or scripts select on them)\n"
    "  MetaCharset  <meta http-equiv=Content-Type content=\"text/html; charset=X\">\n"
    "               becomes <meta charset=X>\n"
    "  EndTags      drops end tags a browser reads the same without: </li> before\n"
    "               <li>, </p> before <div>, </td> before <td>, </body></html>...\n"
    "  Tidy         drops what a browser reads past: extra whitespace in tags and in\n"
    "               text (not in pre), =\"\" of an empty value, the / of <br />\n"
    "\n"
    "HTML files (what --recursive compresses; it copies every other file):\n"
    "  *.html *.htm *.shtml *.chtml *.asp *.cfm *.dhtml *.dhtm *.phtml *.phtm\n"
    "  *.ephtml *.ephtm, in any letter case\n"
    "\n"
    "Examples:\n"
    "  htmlcompress index.html -o dist/index.html\n"
    "  htmlcompress --options all,-Center --recursive site/ dist/\n"
    "  htmlcompress --options max --in-place docs/*.html\n"
    "  curl -s http://localhost:8080/ | htmlcompress > snapshot.html\n";

// The footer of --help; what it says of --verify only where it is built.
std::string Footer() {
  // kOptionNamesHelp ends with the examples, so the --verify example appended next joins that
  // list.
  std::string footer(kOptionNamesHelp);
  if (CanVerify()) footer += "  htmlcompress --verify --in-place docs/*.html\n";
  // The exit-status sentence is assembled in pieces so that its --verify clause, like the example,
  // appears only in builds where CanVerify() holds.
  footer += "\nExit status: 0 when all went well; 1 when a file could not be read or\nwritten";
  footer += CanVerify() ? ", or --verify kept a page uncompressed" : "";
  footer += "; 2 on a usage error.";
  return footer;
}

// The usage lines above instead of CLI11's generic one.
class HelpFormatter : public CLI::Formatter {
 public:
  // Both arguments are ignored; the leading newline sets the usage block apart from the app's
  // description line.
  std::string make_usage(const CLI::App*, std::string) const override {
    return "\n" + std::string(kUsage);
  }
};

// Only ASCII A to Z change; every other byte, including those of UTF-8 names, is kept, so the
// result does not depend on the locale.
std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// Only blanks and tabs are stripped, so "all, -Center" splits into the same items as
// "all,-Center".
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Edits between two names (Levenshtein), for "did you mean".
std::size_t Distance(std::string_view a, std::string_view b) {
  // Keeps a single row of the edit table: row[j] holds the distance from the first i letters of a
  // to the first j of b, and diagonal saves the previous row's row[j-1] before it is overwritten.
  // For "--stat" and "--stats" the result is 1, one insertion.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The name in `names` nearest to `name` in edits, when it is near enough to
// be what was meant.
template <typename Names>
std::optional<std::string_view> Nearest(std::string_view name, const Names& names) {
  std::optional<std::string_view> best;
  std::size_t best_distance = 0;
  for (std::string_view candidate : names) {
    const std::size_t distance = Distance(Lowered(name), Lowered(candidate));
    // The strict comparison keeps the earliest candidate on a tie, so the order of `names` decides
    // between equally near names.
    if (!best || distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  // The limit grows with the typed name: 2 edits for names of up to 8 letters, 4 for 12. "Centre"
  // is 2 edits from "Center" and gets suggested; a name with no candidate within the limit gets no
  // suggestion.
  if (best && best_distance <= std::max<std::size_t>(2, name.size() / 3)) return best;
  return std::nullopt;
}

// The position of `name` among kOptionNames, in any letter case.
std::optional<std::size_t> OptionIndex(std::string_view name) {
  // Compares lowered copies, so "spaces" and "SPACES" both give 3, the index of Spaces.
  for (std::size_t k = 0; k < kOptionNames.size(); ++k) {
    if (Lowered(kOptionNames[k]) == Lowered(name)) return k;
  }
  return std::nullopt;
}

// The suggestion is drawn from kOptionNames only, never from the keywords all, max or none.
std::string UnknownName(std::string_view name) {
  std::string problem = "unknown option name " + Quoted(name);
  if (const auto nearest = Nearest(name, kOptionNames)) {
    problem += "; did you mean " + Quoted(*nearest) + "?";
  }
  return problem;
}

// Turns on exactly what the list names: option names; or "all" (the seven)
// or "max" (the seven and the extras), alone or followed by "-Name" items
// that leave those out, and "all" by extras' names too; or "none" alone.
// Returns the problem with the list, or nothing.
std::optional<std::string> ParseOptionList(std::string_view list, OptionSet& on) {
  // Starts from all off, so the result depends on the list alone and not on what `on` held before.
  on.fill(false);
  std::vector<std::string_view> items;
  // The loop runs while begin <= size so the item after the last comma is read. When no comma is
  // left, find gives npos, which min caps at the list's end, and begin then passes it. Empty items
  // from ",," or a trailing comma are dropped.
  for (std::size_t begin = 0; begin <= list.size();) {
    const std::size_t comma = std::min(list.find(',', begin), list.size());
    const std::string_view item = Trimmed(list.substr(begin, comma - begin));
    begin = comma + 1;
    if (!item.empty()) items.push_back(item);
  }
  // Reached by an empty list or one of only commas and blanks.
  if (items.empty()) return std::string("--options names no option; say 'none' to turn all off");
  const std::string first = Lowered(items.front());
  const bool from_all = first == "all";
  const bool from_max = first == "max";
  // "none" passes through here too: neither from_all nor from_max holds, so every entry stays off.
  // The keyword is removed so the remaining items are checked as names. Example: "all,-Center"
  // leaves indexes 0 and 2 to 6 on.
  if (first == "none" || from_all || from_max) {
    for (std::size_t k = 0; k < on.size(); ++k) on[k] = from_max || (from_all && k < kSeven);
    items.erase(items.begin());
  }
  for (const std::string_view item : items) {
    const bool leave_out = item.front() == '-';
    const std::string_view name = leave_out ? Trimmed(item.substr(1)) : item;
    const std::string lowered = Lowered(name);
    const std::optional<std::size_t> index = OptionIndex(name);
    const bool adds_extra = from_all && !leave_out && index && *index >= kSeven;
    // Refuses a keyword after the first item, anything at all after "none", any name that turns
    // something on after "max", and a name of the seven after "all". An unknown name after "all"
    // has no index and falls through to the unknown-name message.
    if (lowered == "all" || lowered == "none" || lowered == "max" || first == "none" ||
        (from_max && !leave_out) || (from_all && !leave_out && !adds_extra && index)) {
      return std::string(
          "'all', 'max' and 'none' stand alone in --options; 'all,-Center' turns on all but "
          "Center, 'all,Comments' adds an extra");
    }
    // A leave-out needs "all" or "max" before it; the message quotes the item with its dash and
    // shows the list that would work, such as 'all,-Center'.
    if (leave_out && !from_all && !from_max) {
      return Quoted(item) + " leaves an option out of all: say 'all," + std::string(item) + "'";
    }
    // For "-Centre" the name looked up is "Centre", so the suggestion concerns the name, not the
    // dash.
    if (!index) return UnknownName(name);
    // A name given twice just sets the same entry again; a leave-out clears what the keyword
    // turned on.
    on[*index] = !leave_out;
  }
  return std::nullopt;
}

// The flags, for "did you mean"; from --output on, each takes a value.
constexpr std::array<std::string_view, 16> kFlags = {
    "--help",  "-h", "--version", "--recursive", "-r",        "--in-place", "--verify", "--stats",
    "--quiet", "-q", "--output",  "-o",          "--options", "--out-dir",  "--jobs",   "-j"};
// Index of "--output" in kFlags. Every entry from here on is taken to need a value, so a flag
// added before it must move this number too.
constexpr std::size_t kFirstWithValue = 10;

// A flag that no one defines, as "unknown option '--stat'; did you mean
// '--stats'?", before CLI11 would report it in its own words.
std::optional<std::string> UnknownFlag(const std::vector<std::string>& words) {
  // Words are scanned in order up to "--", after which all are operands. A bare "-" and words not
  // starting with a dash are skipped.
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string_view word = words[k];
    if (word == "--") return std::nullopt;
    if (word.size() < 2 || word[0] != '-') continue;
    // "-rq", "-j4", "-ofile": CLI11 reads the letters one by one.
    const std::string_view name =
        word[1] == '-' ? word.substr(0, word.find('=')) : word.substr(0, 2);
    const auto known = std::find(kFlags.begin(), kFlags.end(), name);
    // Checked before the lookup because kFlags lists --verify in every build, while Define adds it
    // only where it can run.
    if (name == "--verify" && !CanVerify()) {
      return std::string("--verify is not available in this build");
    }
    if (known == kFlags.end()) {
      std::string problem = "unknown option " + Quoted(name);
      // Suggestions are offered only for long names and only among long flags; a mistyped single
      // letter gets the bare message.
      if (name.size() > 2) {
        std::vector<std::string_view> long_flags;
        for (std::string_view flag : kFlags) {
          if (flag.size() > 2) long_flags.push_back(flag);
        }
        if (const auto nearest = Nearest(name, long_flags)) {
          problem += "; did you mean " + Quoted(*nearest) + "?";
        }
      }
      return problem;
    }
    // A value in the next word is no flag, whatever it looks like.
    const bool takes_value = static_cast<std::size_t>(known - kFlags.begin()) >= kFirstWithValue;
    // The next word is skipped only when the value is not attached: "--jobs 4" and "-j 4" skip it,
    // "--jobs=4" and "-j4" do not. So in "-o -x" the "-x" is not reported as unknown.
    if (takes_value && word.find('=') == std::string_view::npos &&
        (word[1] == '-' || word.size() == 2)) {
      ++k;
    }
  }
  return std::nullopt;
}

// Shared by HelpText and ReadFlags so the help lists the flags that are parsed. --options and
// --jobs are bound to strings and checked afterwards, so their errors come in this program's words
// rather than CLI11's.
CLI::App& Define(CLI::App& app, Flags& flags, std::string& options, std::string& jobs,
                 std::vector<std::string>& files, std::string& output, bool& recursive,
                 bool& in_place) {
  app.formatter(std::make_shared<HelpFormatter>());
  app.get_formatter()->column_width(26);
  // File names may begin with "/" on every platform, even where CLI11 would
  // read "/name" as an option.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", "htmlcompress " + std::string(velmar::kVersion),
                       "Print the version and exit");
  app.set_help_flag("-h,--help", "Print this help and exit");
  // A flag given twice: the last one counts, as in most tools.
  const auto last_wins = CLI::MultiOptionPolicy::TakeLast;
  app.add_option("-o,--output", output, "Write the one page to FILE (replacing it)")
      ->type_name("FILE")
      ->multi_option_policy(last_wins);
  app.add_option("--options", options, "Turn on the options in LIST, the others off")
      ->type_name("LIST")
      ->multi_option_policy(last_wins);
  app.add_flag("-r,--recursive", recursive, "Mirror SRC into DST: compress HTML, copy the rest");
  app.add_flag("--in-place", in_place, "Replace each FILE by its compressed form");
  app.add_option("--out-dir", flags.out_dir, "Compress each FILE into folder DIR")
      ->type_name("DIR")
      ->multi_option_policy(last_wins);
  app.add_option("-j,--jobs", jobs, "Compress N files at once (default: the cores)")
      ->type_name("N")
      ->multi_option_policy(last_wins);
  // Without verification support the flag is never defined, so --help does not mention it.
  if (CanVerify()) {
    app.add_flag("--verify", flags.verify,
                 "Check each page with an HTML5 parser; keep it if not same");
  }
  app.add_flag("--stats", flags.stats, "Print the sizes before and after, a line per file");
  app.add_flag("-q,--quiet", flags.quiet, "No progress line and no summary");
  // The one positional takes every operand; the empty type name keeps CLI11 from printing a type
  // after FILE in the help.
  app.add_option("FILE", files, "SOURCE [TARGET], SRC DST, or the files of a batch")->type_name("");
  app.footer(Footer());
  return app;
}

// Whether `target` is a page that exists and is not `source`: a regular
// file with an HTML name that another file would replace.
bool ExistingOtherPage(const std::string& source, const std::string& target) {
  // "-" means standard output, never an existing page.
  if (target == "-") return false;
  std::error_code error;
  const std::filesystem::path target_path = PathOf(target);
  // The error_code overloads make a missing or unreadable target count as no page instead of
  // throwing.
  if (!std::filesystem::is_regular_file(target_path, error) || !IsHtmlName(target_path)) {
    return false;
  }
  // A source read from standard input cannot be the target, so any existing page counts. Otherwise
  // the same file reached by two names is not refused.
  return source == "-" || !std::filesystem::equivalent(PathOf(source), target_path, error);
}

}  // namespace

// Builds the same app with throwaway variables, only to render the help without parsing anything.
std::string HelpText() {
  CLI::App app{"Makes HTML files smaller.", "htmlcompress"};
  Flags flags;
  std::string options, jobs, output;
  std::vector<std::string> files;
  bool recursive = false, in_place = false;
  return Define(app, flags, options, jobs, files, output, recursive, in_place).help();
}

// Returns the exit status when the run should end here (help, version or a usage error), and
// nothing when flags is filled in for a run.
std::optional<int> ReadFlags(const std::vector<std::string>& words, Flags& flags) {
  CLI::App app{"Makes HTML files smaller.", "htmlcompress"};
  // The default "all" makes a run without --options turn on the seven, the same as --options all.
  std::string options = "all";
  std::string jobs;
  std::string output;
  std::vector<std::string> files;
  bool recursive = false;
  bool in_place = false;
  Define(app, flags, options, jobs, files, output, recursive, in_place);
  // A usage error: one line, with a pointer to --help unless the line says
  // itself what to type.
  auto usage = [](const std::string& problem, bool hint = true) {
    Error(hint ? problem + " (see htmlcompress --help)" : problem);
    return kExitUsage;
  };
  auto says_what_to_type = [](const std::string& problem) {
    return problem.find("did you mean") != std::string::npos ||
           problem.find("say '") != std::string::npos;
  };
  // Unknown flags are caught before CLI11 parses, so the message names the flag and may suggest
  // one.
  if (const std::optional<std::string> problem = UnknownFlag(words)) {
    return usage(*problem, !says_what_to_type(*problem));
  }
  try {
    // CLI11 takes the words last first.
    app.parse(std::vector<std::string>(words.rbegin(), words.rend()));
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return kExitSuccess;
  } catch (const CLI::CallForVersion&) {
    std::cout << app.version() << '\n';
    return kExitSuccess;
  } catch (const CLI::ParseError& e) {
    // CLI11's own message, with the --help pointer added.
    return usage(e.what());
  }

  if (const std::optional<std::string> problem = ParseOptionList(options, flags.options)) {
    return usage(*problem, !says_what_to_type(*problem));
  }
  // hardware_concurrency may report 0 when it cannot tell; at least one worker is kept.
  flags.jobs = std::max(1u, std::thread::hardware_concurrency());
  if (!jobs.empty()) {
    unsigned value = 0;
    // from_chars takes no sign or leading blanks, and the end check refuses trailing text. "4"
    // gives 4, while "4x", " 4", "-1", "0" and a number too large for unsigned all get the usage
    // message.
    const auto [end, failure] = std::from_chars(jobs.data(), jobs.data() + jobs.size(), value);
    if (failure != std::errc() || end != jobs.data() + jobs.size() || value == 0) {
      return usage("-j needs a number of 1 or more", false);
    }
    flags.jobs = value;
  }

  // The bools count as 0 or 1 and a non-empty --out-dir as one more, so modes is the number of
  // batch modes named.
  const int modes = recursive + in_place + !flags.out_dir.empty();
  if (modes > 1) return usage("--recursive, --in-place and --out-dir exclude each other");
  if (modes == 1 && !output.empty()) return usage("-o goes with one page only");
  if (recursive) {
    if (files.size() < 2) return usage("--recursive needs SRC and DST");
    if (files.size() > 2) return usage("too many arguments: --recursive takes SRC and DST");
    flags.mode = Mode::kRecursive;
  } else if (modes == 1) {
    if (files.empty()) return usage("no FILE given");
    flags.mode = in_place ? Mode::kInPlace : Mode::kOutDir;
    // Only the names of --in-place and --out-dir go through ExpandWildcards; the one-page and
    // mirror forms keep their words as given.
    files = ExpandWildcards(files, flags.unmatched);
  } else {
    if (files.size() > 2) return usage("too many arguments: one page takes SOURCE and TARGET");
    if (files.size() == 2 && !output.empty()) return usage("TARGET and -o both given");
    if (!files.empty()) flags.source = files[0];
    if (files.size() == 2) flags.target = files[1];
    // -o and a second operand were refused together just above, so at most one of them sets the
    // target.
    if (!output.empty()) flags.target = output;
    // Only a run with no operand at all stops here; an explicit "-" still reads a terminal.
    if (files.empty() && ::isatty(0)) {
      return usage(
          "no SOURCE given and standard input is a terminal; name a page, or pipe "
          "one in");
    }
    // A folder as TARGET takes the page under its own name, as cp does.
    std::error_code error;
    const std::filesystem::path target = PathOf(flags.target);
    // Example: "page.html out/" with out/ an existing folder makes the target "out/page.html".
    // Standard input has no name to take, so with source "-" a folder target is left as given.
    if (flags.target != "-" && flags.source != "-" &&
        std::filesystem::is_directory(target, error)) {
      flags.target = NameOf(target / PathOf(flags.source).filename());
    } else if (files.size() == 2 && ExistingOtherPage(flags.source, flags.target)) {
      // The shell's expansion of *.html into two names would otherwise
      // replace the second page by the first.
      return usage(Quoted(flags.target) + " exists; to replace it use -o " + flags.target +
                       ", or --in-place to compress each file",
                   false);
    }
  }
  flags.files = std::move(files);
  if (flags.verify && !CanVerify()) return usage("--verify is not available in this build");
  return std::nullopt;
}

}  // namespace htmlcompress
