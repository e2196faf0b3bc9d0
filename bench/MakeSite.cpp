// Writes a generated site for the batch benchmarks: COUNT pages of 1 to 50
// KB in folders of 100, plus one stylesheet per folder; or, with --chain, a
// chain of DEPTH nested folders with one small page in each (made with
// mkdirat and openat, so that it may go deeper than PATH_MAX).
//
//   make_site DIR COUNT
//   make_site --chain DIR DEPTH

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "HtmlGenerator.h"

namespace {

int MakeChain(const std::filesystem::path& root, long depth) {
  std::filesystem::create_directories(root);
  int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (long level = 0; level < depth && folder >= 0; ++level) {
    const std::string page = "<p>level  " + std::to_string(level) + "</p>\n";
    const int file = ::openat(folder, "page.html", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || ::write(file, page.data(), page.size()) != static_cast<ssize_t>(page.size())) {
      std::perror("make_site");
      return 1;
    }
    ::close(file);
    if (::mkdirat(folder, "d", 0755) != 0 && errno != EEXIST) break;
    const int child = ::openat(folder, "d", O_RDONLY | O_DIRECTORY);
    ::close(folder);
    folder = child;
  }
  if (folder < 0) {
    std::perror("make_site");
    return 1;
  }
  ::close(folder);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--chain") == 0) {
    return MakeChain(argv[2], std::atol(argv[3]));
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_site DIR COUNT\n       make_site --chain DIR DEPTH\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const long count = std::atol(argv[2]);
  std::mt19937 random(7);
  for (long page = 0; page < count; ++page) {
    const std::filesystem::path folder = root / ("section" + std::to_string(page / 100));
    if (page % 100 == 0) {
      std::filesystem::create_directories(folder);
      std::ofstream(folder / "style.css") << "body  {  margin: 0;  }\n";
    }
    const std::size_t size = 1024 + random() % (49 * 1024);
    std::ofstream(folder / ("page" + std::to_string(page) + ".html"), std::ios::binary)
        << velmar::bench::GenerateHtml(size, static_cast<unsigned>(page));
  }
  return 0;
}
