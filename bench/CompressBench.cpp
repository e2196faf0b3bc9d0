// Throughput of Compress with every option on, at 1, 16 and 128 MB, and of
// each pass alone at 16 MB. Each iteration includes the in-memory load (one
// copy of the document), which refills the component for the next run.
//
// Pages named with --page=FILE (any number) are timed too, Compress alone,
// with the seven options and with every extra (Max): bench/real_world.sh
// times real pages this way.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "HTMLCompressor.h"
#include "HtmlGenerator.h"
#include "Passes.h"

namespace {

// Generates each size's page once and hands back a reference into the cache. std::map nodes never
// move on insertion, so a reference taken for 16 MB stays valid after the 128 MB page is added.
// Generation happens before any timing loop.
const std::string& Html(std::size_t size) {
  static std::map<std::size_t, std::string> cache;
  // try_emplace adds an empty string only for a new size; `inserted` tells whether it still has to
  // be generated.
  auto [it, inserted] = cache.try_emplace(size);
  if (inserted) it->second = velmar::bench::GenerateHtml(size);
  return it->second;
}

// Runs over 1 MB, 16 MB and 128 MB (multiplier 16 from 1 << 20 up to 128 << 20). The load counts
// in each iteration, because Compress consumes the loaded copy.
void BM_Compress(benchmark::State& state) {
  const std::string& html = Html(static_cast<std::size_t>(state.range(0)));
  velmar::THTMLCompressor compressor;
  for (auto _ : state) {
    if (!compressor.LoadFromMemory(html)) state.SkipWithError("out of memory");
    compressor.Compress();
    // Keeping the document's pointer observable stops the compressor's work from being optimised
    // away.
    benchmark::DoNotOptimize(compressor.Document().data());
  }
  // Rate in input bytes: for example, 10 iterations over 16 MB count as 160 MB processed.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
  state.SetComplexityN(state.range(0));
  // Uses the size left by the final iteration: 0.8 means the page came out 20% smaller.
  state.counters["ratio"] =
      static_cast<double>(compressor.CompressedSize()) / static_cast<double>(html.size());
}
BENCHMARK(BM_Compress)
    ->RangeMultiplier(16)
    ->Range(1 << 20, 128 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// `calls` over the same text, with the buffer refilled before each run.
void RunOver(benchmark::State& state, const std::string& text,
             const std::function<void(velmar::WorkingState&)>& calls) {
  // One component for every iteration; each WorkingState refers to it.
  velmar::THTMLCompressor component;
  std::string buffer;
  for (auto _ : state) {
    // The copy is timed along with the calls, so BM_CopyOnly gives the share of each pass's time
    // that is only this copy.
    buffer = text;
    // The state gets a view of the freshly copied buffer and its full length. The calls edit the
    // buffer in place and shrink `length`.
    velmar::WorkingState working{
        {buffer.data(), buffer.size()}, static_cast<std::int64_t>(buffer.size()), component};
    calls(working);
    // Observing the final length keeps the calls from being discarded.
    benchmark::DoNotOptimize(working.length);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// One pass over 16 MB of generated HTML.
void RunPass(benchmark::State& state, const std::function<void(velmar::WorkingState&)>& pass) {
  RunOver(state, Html(16 << 20), pass);
}

void BM_StripAttributeQuotes(benchmark::State& state) {
  RunPass(state, [](velmar::WorkingState& s) { velmar::StripAttributeQuotes(s); });
}
void BM_ReplaceAll_CrLfDeletion(benchmark::State& state) {
  RunPass(state, [](velmar::WorkingState& s) { velmar::ReplaceAll(s, "\r\n", "", false, true); });
}
void BM_ReplaceAll_TwoBlanks(benchmark::State& state) {
  RunPass(state, [](velmar::WorkingState& s) { velmar::ReplaceAll(s, "  ", " ", false, true); });
}
void BM_ReplaceAll_LfDeletion(benchmark::State& state) {
  RunPass(state, [](velmar::WorkingState& s) { velmar::ReplaceAll(s, "\n", "", false, true); });
}
void BM_ReplaceAll_Strong(benchmark::State& state) {
  RunPass(state,
          [](velmar::WorkingState& s) { velmar::ReplaceAll(s, "<strong>", "<b>", true, true); });
}
void BM_ConvertCenteredParagraphs(benchmark::State& state) {
  RunPass(state, [](velmar::WorkingState& s) {
    velmar::ConvertCenteredParagraphs(s, "<p align=\"center\">", "<center>", "</p>", "</center>");
  });
}
// Baseline: the same copy and state setup with no pass, to subtract from the pass benchmarks
// above.
void BM_CopyOnly(benchmark::State& state) {
  RunPass(state, [](velmar::WorkingState&) {});
}
// Each option group's calls on the text Compress hands them: the page after
// the passes that run before the group (quotes stripped first, and so on).
const std::string& TextAfter(unsigned options) {
  // Keyed by option bits: 1 strips attribute quotes, 2 removes all line breaks, 4 squeezes blanks.
  // Each key's text is made once, untimed.
  static std::map<unsigned, std::string> cache;
  auto [it, inserted] = cache.try_emplace(options);
  if (inserted) {
    velmar::THTMLCompressor compressor;
    compressor.SetInvCommas(options & 1);
    compressor.SetAllReturns(options & 2);
    compressor.SetSpaces(options & 4);
    // Turned off so that only the passes named by the bits change the text.
    compressor.SetSimpleTags(false);
    compressor.SetCenter(false);
    compressor.SetReturns(false);
    // No benchmark state exists here to report through, so a failed load ends the run.
    if (!compressor.LoadFromMemory(Html(16 << 20))) std::abort();
    compressor.Compress();
    it->second = compressor.Document();
  }
  return it->second;
}

void RunGroup(benchmark::State& state, unsigned before,
              const std::function<void(velmar::WorkingState&)>& calls) {
  RunOver(state, TextAfter(before), calls);
}

void BM_LineBreakCalls(benchmark::State& state) {
  // Bit 1: the text after quote stripping, the pass Compress runs before line breaks.
  RunGroup(state, 1, [](velmar::WorkingState& s) {
    velmar::ReplaceAll(s, "\r\r", "\r", false, false);
    velmar::ReplaceAll(s, "\n\n", "\n", false, false);
    velmar::ReplaceAll(s, "\r\n", "", false, true);
    velmar::ReplaceAll(s, "\r", "", false, true);
    velmar::ReplaceAll(s, "\n", "", false, true);
  });
}
void BM_BlankCalls(benchmark::State& state) {
  // After quotes and line breaks, the two groups that precede blank squeezing.
  RunGroup(state, 1 | 2, [](velmar::WorkingState& s) {
    velmar::ReplaceAll(s, "    ", " ", false, true);
    velmar::ReplaceAll(s, "   ", " ", false, true);
    velmar::ReplaceAll(s, "  ", " ", false, true);
    velmar::ReplaceAll(s, "  ", " ", false, true);
    velmar::ReplaceAll(s, " >", ">", false, true, velmar::Match::kBeforeTagEnd);
  });
}
void BM_SimpleTagCalls(benchmark::State& state) {
  // After all three earlier groups.
  RunGroup(state, 1 | 2 | 4, [](velmar::WorkingState& s) {
    velmar::ReplaceAll(s, "<strong", "<b", true, true, velmar::Match::kWholeTagName);
    velmar::ReplaceAll(s, "</strong>", "</b>", true, true);
    velmar::ReplaceAll(s, "<em", "<i", true, true, velmar::Match::kWholeTagName);
    velmar::ReplaceAll(s, "</em>", "</i>", true, true);
    velmar::ReplaceAll(s, "<strike", "<s", true, true, velmar::Match::kWholeTagName);
    velmar::ReplaceAll(s, "</strike>", "</s>", true, true);
  });
}
BENCHMARK(BM_LineBreakCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlankCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimpleTagCalls)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StripAttributeQuotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll_CrLfDeletion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll_TwoBlanks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll_LfDeletion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll_Strong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertCenteredParagraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOnly)->Unit(benchmark::kMillisecond);

// Compress alone on a page read from a file, with the seven options or
// with every extra too; the load is not timed.
void BM_CompressPage(benchmark::State& state, const std::string& file, bool extras) {
  // Only the six extras are switched; the other options keep their defaults.
  velmar::THTMLCompressor compressor;
  compressor.SetComments(extras);
  compressor.SetReferences(extras);
  compressor.SetDefaults(extras);
  compressor.SetMetaCharset(extras);
  compressor.SetEndTags(extras);
  compressor.SetTidy(extras);
  std::error_code error;
  // A separate object only reads the file. It stays alive through the loop, so the `html` view
  // into its document stays valid.
  velmar::THTMLCompressor page;
  if (!page.LoadFromFile(file, error)) {
    state.SkipWithError(("cannot read " + file + ": " + error.message()).c_str());
    return;
  }
  const std::string_view html = page.Document();
  for (auto _ : state) {
    // The load is excluded from timing, so only Compress is measured.
    state.PauseTiming();
    if (!compressor.LoadFromMemory(html)) state.SkipWithError("out of memory");
    state.ResumeTiming();
    compressor.Compress();
    benchmark::DoNotOptimize(compressor.Document().data());
  }
  // Bytes processed and ratio follow the page's input size, as in BM_Compress.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
  state.counters["ratio"] =
      static_cast<double>(compressor.CompressedSize()) / static_cast<double>(html.size());
}

}  // namespace

int main(int argc, char** argv) {
  // --page=FILE arguments are ours; the rest go to Google Benchmark.
  std::vector<char*> rest;
  // Starts at argv[0], so the program name lands first in `rest`, where Initialize expects it.
  for (int k = 0; k < argc; ++k) {
    const std::string_view argument = argv[k];
    if (argument.starts_with("--page=")) {
      // Skips the seven characters of "--page=": "--page=a.html" gives "a.html".
      const std::string file(argument.substr(7));
      // Two benchmarks for each page: plain (extras false) and Max (extras true).
      benchmark::RegisterBenchmark(("BM_CompressPage/" + file).c_str(), BM_CompressPage, file,
                                   false)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_CompressPageMax/" + file).c_str(), BM_CompressPage, file,
                                   true)
          ->Unit(benchmark::kMillisecond);
    } else {
      rest.push_back(argv[k]);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  // Any argument Google Benchmark did not consume fails the run with status 1.
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
