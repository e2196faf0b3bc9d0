// The htmlcompress command, run as a real process: exit statuses, messages,
// standard input and output.

#include <cctype>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>

#include "CliSupport.h"
#include "Figures.h"
#include "HtmlGenerator.h"
#include "Names.h"

namespace velmar::testing {
namespace {

TEST_F(CliTest, CompressesOneFileIntoAnotherSilently) {
  Write(Path("a.html"), "<p align=\"center\">\r\n  <strong>Hi</strong></p>\r\n");
  const Outcome run = Htmlcompress("a.html b.html");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Read(Path("b.html")), "<center> <b>Hi</b></center>");
}

// A new target gets its source's permission bits as far as the umask
// allows (as cp makes a copy), never wider; an existing target keeps its
// own; standard output is left as the shell made it.
TEST_F(CliTest, NewTargetHasTheSourcesPermissionsUnderTheUmask) {
  enum Target { kNew, kExisting, kStandardOutput };
  const struct {
    unsigned source;
    unsigned umask;
    Target target;
    unsigned expected;
  } cases[] = {
      {0600, 022, kNew, 0600},
      {0640, 022, kNew, 0640},
      {0644, 022, kNew, 0644},
      {0664, 022, kNew, 0644},
      {0600, 077, kNew, 0600},
      {0640, 077, kNew, 0600},
      {0644, 077, kNew, 0600},
      {0600, 022, kExisting, 0660},
      {0644, 077, kExisting, 0660},
      {0600, 022, kStandardOutput, 0644},
      {0644, 077, kStandardOutput, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " under umask " + std::to_string(c.umask) +
                 ", target " + std::to_string(c.target));
    fs::remove(Path("o.html"));
    fs::remove(Path(".stdout"));
    Write(Path("s.html"), "<p>a  b</p>");
    fs::permissions(Path("s.html"), static_cast<fs::perms>(c.source));
    if (c.target == kExisting) {
      Write(Path("o.html"), "old");
      fs::permissions(Path("o.html"), static_cast<fs::perms>(0660));
    }
    char umask[16];
    std::snprintf(umask, sizeof umask, "umask %03o; ", c.umask);
    const Outcome run =
        Htmlcompress(c.target == kStandardOutput ? "s.html" : "s.html -o o.html", "", umask);
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path target = Path(c.target == kStandardOutput ? ".stdout" : "o.html");
    EXPECT_EQ(Read(target), "<p>a b</p>");
    EXPECT_EQ(static_cast<unsigned>(fs::status(target).permissions()), c.expected);
  }
}

TEST_F(CliTest, StandardInputToStandardOutput) {
  const Outcome run = Htmlcompress("- -", "a  b\r\n<p><em>x</em>");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "a b<p><i>x</i>");
}

TEST_F(CliTest, OptionListTurnsOnExactlyTheNamedOptions) {
  EXPECT_EQ(Htmlcompress("--options none - -", "<em>a  b</em>\r\n").out, "<em>a  b</em>\r\n");
  EXPECT_EQ(Htmlcompress("--options spaces - -", "<em>a  b</em>\r\n").out, "<em>a b</em>\r\n");
  EXPECT_EQ(Htmlcompress("--options SimpleTags,SPACES - -", "<em>a  b</em>\r\n").out,
            "<i>a b</i>\r\n");
  EXPECT_EQ(Htmlcompress("--options all - -", "<em>a  b</em>\r\n").out, "<i>a b</i>");
}

TEST_F(CliTest, StatsLine) {
  Write(Path("a.html"), "a    b");
  const Outcome run = Htmlcompress("--stats a.html b.html");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "'a.html': 6 -> 3 bytes (-50.0%)\n");
}

TEST_F(CliTest, ReadAndWriteFailuresExitOneWithTheReason) {
  Write(Path("a.html"), "x");
  Outcome run = Htmlcompress("missing.html b.html");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "htmlcompress: cannot read 'missing.html': No such file or directory\n");
  EXPECT_FALSE(fs::exists(Path("b.html")));

  run = Htmlcompress("a.html nowhere/b.html");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "htmlcompress: cannot write 'nowhere/b.html': No such file or directory\n");

  // Standard input has no name to take into a folder.
  fs::create_directory(Path("dir"));
  run = Htmlcompress("- dir", "x");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "htmlcompress: cannot write 'dir': Is a directory\n");
}

TEST_F(CliTest, OutOfMemoryLeavesTheTargetIntact) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
  { std::ofstream(Path("huge.html"), std::ios::binary); }
  fs::resize_file(Path("huge.html"), std::uintmax_t{3} << 30);  // sparse
  Write(Path("target.html"), "old");
  const Outcome run = Htmlcompress("huge.html -o target.html", "", "ulimit -v 1048576; ");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "htmlcompress: out of memory\n");
  EXPECT_EQ(Read(Path("target.html")), "old");
}

TEST_F(CliTest, StandardStreamsByDefault) {
  Write(Path("page.html"), "<p>a  b</p>\n");
  const struct {
    const char* arguments;
    std::string input;
    std::string out;
    const char* written;  // the target file, if any
  } cases[] = {
      {"page.html", "", "<p>a b</p>", nullptr},
      {"", "<p>x  y</p>", "<p>x y</p>", nullptr},
      {"-", "<p>x  y</p>", "<p>x y</p>", nullptr},
      {"- -", "<p>x  y</p>", "<p>x y</p>", nullptr},
      {"page.html -o out.html", "", "", "out.html"},
      {"--output out.html", "<p>x  y</p>", "", "out.html"},
      {"page.html out.html", "", "", "out.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    fs::remove(Path("out.html"));
    const Outcome run = Htmlcompress(c.arguments, c.input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    if (c.written) {
      EXPECT_FALSE(Read(Path(c.written)).empty());
    }
  }
}

TEST_F(CliTest, UsageErrorsExitTwo) {
  const struct {
    const char* arguments;
    std::string message;  // the start of the one line on standard error
  } cases[] = {
      {"a b c", "htmlcompress: too many arguments"},
      {"a b -o c", "htmlcompress: TARGET and -o both given"},
      {"-j 0 a b", "htmlcompress: -j needs a number of 1 or more\n"},
      {"-j two a b", "htmlcompress: -j needs a number of 1 or more\n"},
      {"--options Space a b",
       "htmlcompress: unknown option name 'Space'; did you mean 'Spaces'?\n"},
      {"--options Tabs a b", "htmlcompress: unknown option name 'Tabs' (see htmlcompress --help)"},
      {"--options all,Spaces a b",
       "htmlcompress: 'all', 'max' and 'none' stand alone in --options"},
      {"--options max,Comments a b", "htmlcompress: 'all', 'max' and 'none' stand alone"},
      {"--bogus a b", "htmlcompress: "},
      {"--recursive a", "htmlcompress: --recursive needs SRC and DST"},
      {"--recursive a b c", "htmlcompress: too many arguments"},
      {"--in-place", "htmlcompress: no FILE given"},
      {"--in-place -o x a", "htmlcompress: -o goes with one page only"},
      {"--recursive --in-place a b", "htmlcompress: --recursive, --in-place and --out-dir exclude"},
      // Flags and option lists speak in one voice.
      {"--stat a b", "htmlcompress: unknown option '--stat'; did you mean '--stats'?\n"},
      {"--in-plac a", "htmlcompress: unknown option '--in-plac'; did you mean '--in-place'?\n"},
      {"--options '' a b", "htmlcompress: --options names no option; say 'none' to turn all off\n"},
      {"--options all,none a b",
       "htmlcompress: 'all', 'max' and 'none' stand alone in --options; "},
      {"--options none,Spaces a b",
       "htmlcompress: 'all', 'max' and 'none' stand alone in --options; "},
      {"--options -Center a b",
       "htmlcompress: '-Center' leaves an option out of all: say 'all,-Center'\n"},
      {"--options all,-Centre a b",
       "htmlcompress: unknown option name 'Centre'; did you mean 'Center'?\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = Htmlcompress(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Blanks around the commas are fine.
  EXPECT_EQ(Htmlcompress("--options 'Spaces, AllReturns' - -", "a  b\n").out, "a b");
  // The last --options counts; "all,-Name" leaves one out.
  EXPECT_EQ(Htmlcompress("--options none --options spaces - -", "<em>a  b</em>").out,
            "<em>a b</em>");
  EXPECT_EQ(Htmlcompress("--options all,-SimpleTags - -", "<em>a  b</em>\n").out, "<em>a b</em>");
  // The extras only when named: "max" is the seven and every extra, and
  // "all" takes extras by name.
  const std::string page = "<em>a  b</em><!-- c -->\n";
  EXPECT_EQ(Htmlcompress("- -", page).out, "<i>a b</i><!-- c -->");
  EXPECT_EQ(Htmlcompress("--options max - -", page).out, "<i>a b</i>");
  EXPECT_EQ(Htmlcompress("--options all,comments - -", page).out, "<i>a b</i>");
  EXPECT_EQ(Htmlcompress("--options max,-Comments - -", page).out, "<i>a b</i><!-- c -->");
  EXPECT_EQ(Htmlcompress("--options Comments - -", page).out, "<em>a  b</em>\n");
  EXPECT_EQ(Htmlcompress("--options max - -", "a &lt; b\n").out, "a < b");
}

// A shell that expands *.html in a folder of two pages makes SOURCE TARGET
// of them; the second page must not silently become the first.
TEST_F(CliTest, AnotherExistingPageAsTargetIsRefusedUnlessNamedWithO) {
  Write(Path("a.html"), "<p>a  a</p>");
  Write(Path("b.html"), "<p>b</p>");
  Outcome run = Htmlcompress("a.html b.html");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "htmlcompress: 'b.html' exists; to replace it use -o b.html, or --in-place to "
            "compress each file\n");
  EXPECT_EQ(Read(Path("b.html")), "<p>b</p>");

  fs::create_directory(Path("dist"));
  fs::create_symlink("a.html", Path("link.html"));
  Write(Path("notes.txt"), "old");
  const struct {
    const char* arguments;
    const char* written;  // the file that holds the result afterwards
  } replacing[] = {
      {"a.html -o b.html", "b.html"},        // named with -o
      {"a.html --output=b.html", "b.html"},  //
      {"a.html new.html", "new.html"},       // a new name
      {"a.html notes.txt", "notes.txt"},     // not an HTML name
      {"a.html dist", "dist/a.html"},        // a folder takes the page's name
      {"a.html dist/", "dist/a.html"},       //
      {"a.html /dev/null", nullptr},         // a device
      {"a.html ./a.html", "a.html"},         // the same file
      {"link.html a.html", "a.html"},        // the same file through a link
  };
  for (const auto& c : replacing) {
    SCOPED_TRACE(c.arguments);
    Write(Path("a.html"), "<p>a  a</p>");
    run = Htmlcompress(c.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    if (c.written) {
      EXPECT_EQ(Read(Path(c.written)), "<p>a a</p>");
    }
  }
  // A folder that does not exist is not made.
  run = Htmlcompress("a.html -o nowhere/x.html");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "htmlcompress: cannot write 'nowhere/x.html': No such file or directory\n");
}

TEST_F(CliTest, OneControlDEndsStandardInputOnATerminal) {
  // `script` gives the command a terminal. Ctrl-D at the start of a line
  // ends the input at once: the page is written while the terminal is
  // still open, not when a second Ctrl-D or the end of the session comes.
  const std::string command = "cd '" + folder_.string() +
                              "' && (printf 'a  b\\n'; sleep 0.3; printf '\\004'; sleep 1.5; "
                              "cp out.html seen.html 2>/dev/null; sleep 0.5) | timeout 10 script "
                              "-qec \"'" HTMLCOMPRESS_BINARY
                              "' - -o out.html\" /dev/null >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(Read(Path("seen.html")), "a b");
}

TEST_F(CliTest, TerminalAsSourceIsAUsageErrorNotAWait) {
  // `script` gives the command a terminal as its standard input; what the
  // command prints arrives on script's standard output.
  const std::string command = "cd '" + folder_.string() +
                              "' && script -qec \"'" HTMLCOMPRESS_BINARY
                              "'\" /dev/null </dev/null >.stdout 2>&1";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
  EXPECT_NE(Read(Path(".stdout")).find("no SOURCE given and standard input is a terminal"),
            std::string::npos)
      << Read(Path(".stdout"));
}

TEST_F(CliTest, VerifyKeepsAPageThatReadsDifferentlyUnchanged) {
  // The centre pass pairs <p align=center> with the next </p> by position,
  // but a browser ends the paragraph at the <div>: the centre element would
  // hold the div and the "c".
  const std::string page = "<p align=center>a<div>b</div>c</p>";
  Write(Path("page.html"), page);
  Write(Path("fine.html"), "<p>\n  a  b\n</p>\n");
  Outcome run = Htmlcompress("--verify page.html out.html");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "htmlcompress: 'page.html': kept uncompressed: elements nest differently at line 1, "
            "column 18 of the original\n");
  EXPECT_EQ(Read(Path("out.html")), page);

  run = Htmlcompress("--verify --stats fine.html -o out.html");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read(Path("out.html")), "<p> a b</p>");
  EXPECT_EQ(run.err.rfind("'fine.html': 16 -> 11 bytes (-31.2%), verified in ", 0), 0u) << run.err;

  // A kept page says so in its --stats line, and is not "verified".
  run = Htmlcompress("--verify --stats page.html -o out.html");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("'page.html': 34 -> 34 bytes (unchanged), kept uncompressed\n"),
            std::string::npos)
      << run.err;
}

// A UTF-16 page is written as it was: a blank there may be half of a
// character. That is no failure, and --stats says why.
TEST_F(CliTest, PagesNotInAnAsciiEncodingAreWrittenUnchanged) {
  // "note\u2020  1" in UTF-16LE after a byte-order mark: the dagger is 20 20.
  const std::string page(
      "\xFF\xFEn\0o\0t\0e\0\x20\x20 \0 \0"
      "1\0",
      18);
  Write(Path("p.html"), page);
  for (const char* arguments : {"--stats p.html -o o.html", "--stats --verify p.html -o o.html"}) {
    SCOPED_TRACE(arguments);
    const Outcome run = Htmlcompress(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "'p.html': 18 -> 18 bytes (unchanged), kept: UTF-16 page\n");
    EXPECT_EQ(Read(Path("o.html")), page);
  }
}

TEST_F(CliTest, VerifyPassesGeneratedPagesUnderEveryOptionSet) {
  Write(Path("page.html"), velmar::bench::GenerateHtml(20000, 7));
  const char* names[] = {"SimpleTags", "Center",     "InvCommas", "Spaces",
                         "Returns",    "AllReturns", "Webbots"};
  for (unsigned mask = 0; mask < 128; ++mask) {
    std::string list;
    for (unsigned bit = 0; bit < 7; ++bit) {
      if (mask & (1u << bit)) list += (list.empty() ? "" : ",") + std::string(names[bit]);
    }
    const Outcome run =
        Htmlcompress("--verify --options " + (list.empty() ? std::string("none") : list) +
                     " page.html -o out.html");
    ASSERT_EQ(run.status, 0) << list << ": " << run.err;
  }
}

TEST_F(BatchTest, MirrorCompressesHtmlAndCopiesTheRest) {
  MakeSite();
  const Outcome run = Htmlcompress("--stats --recursive site dist");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read(Path("dist/index.html")), "<p>a b</p>");
  EXPECT_EQ(Read(Path("dist/sub/Page.HTM")), "<i>z</i>");
  EXPECT_EQ(Read(Path("dist/style.css")), "x  y\r\n");
  EXPECT_EQ(Read(Path("dist/logo.png")), Read(Path("site/logo.png")));
  EXPECT_TRUE(fs::is_symlink(Path("dist/link.html")));
  EXPECT_EQ(fs::read_symlink(Path("dist/link.html")), "index.html");
  EXPECT_EQ(fs::last_write_time(Path("dist/style.css")),
            fs::last_write_time(Path("site/style.css")));
  EXPECT_EQ(fs::status(Path("dist/style.css")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(run.err.find("2 files compressed, 2 copied"), std::string::npos) << run.err;

  // Again over the existing mirror, with other thread counts: the same tree.
  const std::string first = Tree("dist");
  EXPECT_EQ(Htmlcompress("-j 1 -q --recursive site dist").status, 0);
  EXPECT_EQ(Htmlcompress("-j 4 -q --recursive site dist4").status, 0);
  EXPECT_EQ(Tree("dist"), first);
  EXPECT_EQ(Tree("dist4"), first);
}

// The progress line and the summary are for a terminal: in a pipe or a log
// a batch that went well prints nothing, and one that did not prints its
// failures and the summary.
TEST_F(BatchTest, SummaryOnATerminalOrAfterTrouble) {
  MakeSite();
  Outcome run = Htmlcompress("-r site dist");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  run = Htmlcompress("--in-place site/index.html site/missing.html");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("htmlcompress: 1 file compressed, 0 copied, 1 failed, "),
            std::string::npos)
      << run.err;

  // On a terminal of 40 columns: each progress line fits, and the summary
  // comes at the end.
  Write(Path("site/big.html"), bench::GenerateHtml(48 << 20, 3));
  const std::string command = "cd '" + folder_.string() +
                              "' && script -qec \"stty cols 40; '" HTMLCOMPRESS_BINARY
                              "' -j 1 -r site dist2\" /dev/null >.stdout 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string shown = Read(Path(".stdout"));
  EXPECT_NE(shown.find("3 files compressed, 2 copied"), std::string::npos) << shown;
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = shown.find("\r\x1b[K", at)) != std::string::npos;) {
    at += 4;
    const std::size_t end = shown.find_first_of("\r\n", at);
    // The summary ends its line (the terminal shows "\n" as "\r\n").
    if (end == std::string::npos || shown.compare(end, 2, "\r\n") == 0 || shown[end] == '\n') {
      continue;
    }
    EXPECT_LT(end - at, 40u) << shown.substr(at, end - at);
    ++lines;
  }
  EXPECT_GT(lines, 1u) << shown;
}

TEST_F(BatchTest, MirrorReplacesAnOldLinkInsteadOfWritingThroughIt) {
  MakeSite();
  ASSERT_EQ(Htmlcompress("-q --recursive site dist").status, 0);
  fs::remove(Path("site/link.html"));
  Write(Path("site/link.html"), "<em>now a file</em>");
  ASSERT_EQ(Htmlcompress("-q --recursive site dist").status, 0);
  EXPECT_FALSE(fs::is_symlink(Path("dist/link.html")));
  EXPECT_EQ(Read(Path("dist/link.html")), "<i>now a file</i>");
  EXPECT_EQ(Read(Path("dist/index.html")), "<p>a b</p>");
}

TEST_F(BatchTest, MirrorInsideItsSourceIsRefused) {
  MakeSite();
  const Outcome run = Htmlcompress("--recursive site site/min");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("inside"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(Path("site/min")));
}

TEST_F(BatchTest, InPlaceReportsFailuresAndDoesTheRest) {
  MakeSite();
  fs::create_directory(Path("site/x.html"));
  const Outcome run =
      Htmlcompress("--in-place site/index.html site/x.html site/missing.html site/style.css");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("htmlcompress: cannot read 'site/x.html': Is a directory"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("htmlcompress: cannot read 'site/missing.html': No such file"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Read(Path("site/index.html")), "<p>a b</p>");
  EXPECT_EQ(Read(Path("site/style.css")), "x y");  // named, so compressed
}

TEST_F(BatchTest, OutDirCollectsCompressedFiles) {
  MakeSite();
  const Outcome run = Htmlcompress("--quiet --out-dir min site/index.html site/sub/Page.HTM");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Tree("min"), "Page.HTM: <i>z</i>\nindex.html: <p>a b</p>\n");
}

TEST_F(BatchTest, VerifyKeepsFailingPagesAndCountsThem) {
  MakeSite();
  const std::string kept = "<p align=center>a<div>b</div>c</p>";
  Write(Path("site/sub/listing.html"), kept);
  Outcome run = Htmlcompress("--verify --recursive site dist");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("'site/sub/listing.html': kept uncompressed: elements nest differently"),
            std::string::npos)
      << run.err;
  // Counted once, as kept.
  EXPECT_NE(run.err.find("2 files compressed, 2 copied, 1 kept uncompressed, "), std::string::npos)
      << run.err;
  EXPECT_EQ(Read(Path("dist/sub/listing.html")), kept);
  EXPECT_EQ(Read(Path("dist/index.html")), "<p>a b</p>");

  run = Htmlcompress("--verify --in-place site/sub/listing.html site/index.html");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Read(Path("site/sub/listing.html")), kept);
  EXPECT_EQ(Read(Path("site/index.html")), "<p>a b</p>");
}

TEST_F(BatchTest, ModesExcludeEachOther) {
  EXPECT_EQ(Htmlcompress("--in-place --out-dir d a.html").status, 2);
  EXPECT_EQ(Htmlcompress("--recursive onlyone").status, 2);
  EXPECT_EQ(Htmlcompress("--in-place").status, 2);
  EXPECT_EQ(Htmlcompress("-j 0 a b").status, 2);
}

TEST_F(CliTest, HelpTeachesAndTheManPageAgrees) {
  const Outcome run = Htmlcompress("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* part :
       {"htmlcompress [OPTIONS] [SOURCE [TARGET]]", "htmlcompress [OPTIONS] --recursive SRC DST",
        "--in-place FILE...", "--out-dir DIR FILE...", "--options LIST", "-j,--jobs N",
        "SimpleTags", "Center", "InvCommas", "Spaces", "Returns", "AllReturns", "Webbots",
        "*.ephtm", "Examples:", "Exit status:"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
  }
  // Every option in --help is in the man page, and the other way round.
  auto options = [](const std::string& text, const std::string& marker) {
    std::set<std::string> found;
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + 1)) {
      std::size_t end = at + marker.size();
      std::string name;
      // Letters and "-", which roff writes "\\-".
      for (; end < text.size(); ++end) {
        if (text.compare(end, 2, "\\-") == 0) ++end;
        if (!std::isalnum(static_cast<unsigned char>(text[end])) && text[end] != '-') break;
        name += text[end];
      }
      if (!name.empty()) found.insert(name);
    }
    return found;
  };
  const std::set<std::string> in_help = options(run.out, "--");
  const std::set<std::string> in_man = options(Read(HTMLCOMPRESS_MAN_PAGE), "\\fB\\-\\-");
  EXPECT_EQ(in_help, in_man);
  EXPECT_GE(in_help.size(), 11u);

  const Outcome version = Htmlcompress("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("htmlcompress ", 0), 0u);
}

TEST(FiguresTest, SizesAndCountsReadAsWords) {
  EXPECT_EQ(htmlcompress::SizeChange(770, 663), "770 -> 663 bytes (-13.9%)");
  EXPECT_EQ(htmlcompress::SizeChange(212892836, 195789119),
            "212,892,836 -> 195,789,119 bytes (203 MiB -> 187 MiB, -8.0%)");
  EXPECT_EQ(htmlcompress::SizeChange(40, 40), "40 -> 40 bytes (unchanged)");
  EXPECT_EQ(htmlcompress::SizeChange(0, 0), "0 -> 0 bytes (unchanged)");
  EXPECT_EQ(htmlcompress::Counted(1, "file"), "1 file");
  EXPECT_EQ(htmlcompress::Counted(0, "file"), "0 files");
  EXPECT_EQ(htmlcompress::Readable(1536), "1.5 KiB");
}

// The wildcards the Windows build expands itself.
TEST(NamesTest, Wildcards) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.html", "a.html", true},
      {"*.html", "A.HTML", true},
      {"*.html", "a.htm", false},
      {"?.html", "ab.html", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYc Z", false},
      {"*", "", true},
      {"?", "", false},
      {"?.htm", "\xc3\xbc.htm", true},  // one character of two bytes
      {"**x", "yyx", true},
      {"*.*", "README", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(htmlcompress::MatchesWildcard(c.pattern, c.name), c.matches)
        << c.pattern << " " << c.name;
  }
}

}  // namespace
}  // namespace velmar::testing
