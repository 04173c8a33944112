// pdsearch: runs one search the way the program does and prints its entries.
//   pdsearch [--tree | --folder | --file] [CONDITIONS] [--threads N] [--report-memory]
//            (--text TEXT | --text-file FILE) PATH
// Prints every ResultEntry in results-list order, one a line, UTF-8, LF after each.
// Exit 0 whether or not anything was found, 1 when the search failed before its end (the
// list is then incomplete; a message says so on stderr), 2 on a usage error or a regular
// expression that does not compile (its message on stderr; nothing is searched).
// The conditions are the flags of the program's conditions table (search/conditions):
// --ignore-case, --fold (width and kana as one), --skip-binary (binary files give no
// entries), --word, --regex, --mask TEXT (search/engine/file_mask.h, for --tree and
// --folder; --file searches its file whatever the mask). Without one, the text is found
// exactly as written, in every file.
// --report-memory prints the process's peak memory on stderr at the end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#include <fcntl.h>
#include <io.h>
#else
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#endif

#include "common/file_name_bytes.h"
#include "common/text.h"
#include "common/utf8.h"
#include "search/conditions/conditions.h"
#include "search/results/result_entry.h"
#include "search/engine/search_run.h"

namespace {

// The most memory the process has held, in KB: the peak commit charge on Windows, the
// peak resident size elsewhere.
unsigned long long PeakMemoryKb() {
#if defined(_WIN32)
  PROCESS_MEMORY_COUNTERS pmc{};
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return pmc.PeakPagefileUsage / 1024;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<unsigned long long>(usage.ru_maxrss);
#endif
}

// The UTF-8 text of a file, decoded a block at a time: a text as large as a clipboard's is
// never held beside its bytes, so that the peak memory is the search's own.
bool ReadTextFile(const std::string& path, pd::Text& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.clear();
  if (in.seekg(0, std::ios::end); in.tellg() > 0)
    out.reserve(static_cast<std::size_t>(in.tellg()));  // a byte gives one unit at most
  in.seekg(0);
  std::vector<unsigned char> block(1 << 20);
  std::size_t have = 0;  // bytes of a sequence cut at the block's end come first
  for (bool last = false; !last;) {
    in.read(reinterpret_cast<char*>(block.data() + have),
            static_cast<std::streamsize>(block.size() - have));
    if (in.bad()) return false;
    have += static_cast<std::size_t>(in.gcount());
    last = !in;
    const std::size_t at = out.size();
    out.resize(at + have);
    const pd::Utf8Progress done = pd::DecodeUtf8(block.data(), have, last, out.data() + at);
    out.resize(at + done.written);
    std::copy(block.begin() + static_cast<std::ptrdiff_t>(done.read),
              block.begin() + static_cast<std::ptrdiff_t>(have), block.begin());
    have -= done.read;
  }
  return true;
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "pdsearch: %s\nusage: pdsearch [--tree | --folder | --file] %s [--threads N] "
               "[--report-memory] (--text TEXT | --text-file FILE) PATH\n",
               why, pd::search::conditions::CommandFlagsUsage().c_str());
  return 2;
}

int Main(const std::vector<std::string>& args) {
  using namespace pd::search::engine;
  using pd::search::results::AppendResultEntry;
  namespace conditions = pd::search::conditions;
  SearchRequest req;
  conditions::SearchConditions conds = conditions::CommandLineDefaults();
  const std::vector<std::string_view> views(args.begin(), args.end());
  bool haveText = false;
  std::string path;
  bool havePath = false;
  bool reportMemory = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    bool missingValue = false;
    if (conditions::ApplyCommandFlag(views, i, conds, missingValue)) {
      if (missingValue) return Usage((a + " needs a value").c_str());
    } else if (a == "--tree") {
      req.kind = PlaceKind::Tree;
    } else if (a == "--folder") {
      req.kind = PlaceKind::Folder;
    } else if (a == "--file") {
      req.kind = PlaceKind::File;
    } else if (a == "--report-memory") {
      reportMemory = true;
    } else if (a == "--threads") {
      if (!value(v)) return Usage("--threads needs a number");
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || n < 1 || n > 1024) return Usage("bad thread count");
      req.threads = static_cast<unsigned>(n);
    } else if (a == "--text") {
      if (!value(v)) return Usage("--text needs a text");
      req.searchText = pd::FromUtf8(v);
      haveText = true;
    } else if (a == "--text-file") {
      if (!value(v)) return Usage("--text-file needs a file");
      if (!ReadTextFile(v, req.searchText)) return Usage("can't read the text file");
      haveText = true;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      return Usage("unknown option");
    } else if (!havePath) {
      path = a;
      havePath = true;
    } else {
      return Usage("more than one path");
    }
  }
  if (!haveText) return Usage("no search text");
  if (!havePath) return Usage("no path");
  if (const pd::Text problem = conditions::PatternProblem(req.searchText, conds); !problem.empty()) {
    std::fprintf(stderr, "pdsearch: %s\n", pd::ToUtf8(problem).c_str());
    return 2;
  }
  req.options = conds.options;
  req.mask = conds.Mask();
#if defined(_WIN32)
  req.path = pd::FromUtf8(path);
#else
  req.path = pd::FromFileNameBytes(path);
#endif

  static char outBuf[1 << 16];
  std::setvbuf(stdout, outBuf, _IOFBF, sizeof outBuf);
  AbortFlag abort{0};
  SearchRun run(std::move(req), abort);
  SearchSink sink;
  // The entries are made on the scanning threads; this thread only writes them out.
  sink.render = [](const pd::Text& path, const HitBatch& hits, std::string& out) {
    // The path and each line's text are converted once, however many hits they hold.
#if defined(_WIN32)
    std::string path8 = pd::ToUtf8(path);
#else
    std::string path8 = pd::ToFileNameBytes(path);  // a name's own bytes, valid UTF-8 or not
#endif
    for (std::size_t i = 0; i < hits.LineCount(); ++i) {
      const std::string text8 = pd::ToUtf8(hits.LineText(i));
      for (std::size_t h = hits.LineAt(i).firstHit; h < hits.HitsEnd(i); ++h) {
        AppendResultEntry(out, std::string_view(path8), hits.LineAt(i).number, hits.Column(h),
                          std::string_view(text8));
        out += '\n';
      }
    }
  };
  // About its bytes: the entry and its line end, at two bytes a unit.
  sink.renderedBytes = [](std::size_t pathUnits, std::uint64_t line, std::uint64_t column,
                          std::size_t lineTextUnits) {
    return 2 * (pd::search::results::ResultEntryUnits(pathUnits, line, column, lineTextUnits) + 1);
  };
  sink.write = [](const pd::Text&, std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  };
  sink.limitedLines = [](std::uint64_t lines) {
    std::fprintf(stderr, "pdsearch: %llu lines could not be searched fully (the regular expression's limits, or lines longer than the window)\n",
                 static_cast<unsigned long long>(lines));
  };
  RunEnd end = run.Run(sink);
  bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (reportMemory) std::fprintf(stderr, "pdsearch: peak memory %llu KB\n", PeakMemoryKb());
  if (end == RunEnd::Failed || !written) {
    std::fprintf(stderr, "pdsearch: the search failed before its end; the list above is incomplete\n");
    return 1;
  }
  return 0;
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    pd::Text t;
    for (const wchar_t* p = argv[i]; *p; ++p) t.push_back(static_cast<char16_t>(*p));
    args.push_back(pd::ToUtf8(t));
  }
  return Main(args);
}
#else
int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Each thread of a run allocates from a heap of its own, which glibc grows a page at a
  // time: a system call each, that stalls the other threads' page faults. Growing it in
  // large steps reserves more address space only (pages untouched stay unused).
  mallopt(M_TOP_PAD, 64 << 20);
#endif
  return Main(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
