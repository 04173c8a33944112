// The search engine on real files of the platform: encodings, the walk order, links,
// deep trees, long paths, locked files and names outside the code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/codepage.h"
#include "search/engine/matcher_helpers.h"
#include "search/engine/search_run.h"

namespace pd::search::engine::test {
namespace {

namespace fs = std::filesystem;

Text PathText(const fs::path& p) {
#if defined(_WIN32)
  std::wstring w = p.wstring();
  return Text(w.begin(), w.end());
#else
  return FromUtf8(p.string());
#endif
}

#if defined(_WIN32)
std::wstring Long(const Text& t) {
  std::wstring w(t.begin(), t.end());
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  return L"\\\\?\\" + w;
}
#endif

// Removes a folder with all it holds, also past MAX_PATH.
void RemoveTree(const Text& folder) {
#if defined(_WIN32)
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((Long(folder) + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      Text full = folder + u'\\' + Text(name.begin(), name.end());
      if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTree(full);
      } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(Long(full).c_str());
      } else {
        DeleteFileW(Long(full).c_str());
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(Long(folder).c_str());
#else
  std::error_code ec;
  fs::remove_all(fs::path(ToUtf8(folder)), ec);
#endif
}

// A fresh folder for one test, removed afterwards.
class Tree {
 public:
  Tree() {
    static int counter = 0;
    root_ = fs::temp_directory_path() /
            ("pdsearch_test_" + std::to_string(
#if defined(_WIN32)
                                    GetCurrentProcessId()
#else
                                    getpid()
#endif
                                        ) +
             "_" + std::to_string(++counter));
    std::error_code ec;
    while (fs::exists(root_, ec)) root_ += "_";  // a leftover of an earlier run
    fs::create_directories(root_);
  }
  ~Tree() { RemoveTree(Root()); }
  Text Root() const { return PathText(root_); }
  Text Join(const Text& rel) const {
    Text out = Root();
    out.push_back(kSep);
    for (char16_t c : rel) out.push_back(c == u'/' ? kSep : c);
    return out;
  }
  // Makes the folders of rel (a path with "/") and writes the file.
  Text Write(const Text& rel, std::string_view bytes) const {
    Text full = Join(rel);
    MakeFolders(full.substr(0, full.rfind(kSep)));
#if defined(_WIN32)
    HANDLE h = CreateFileW(Long(full).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
#else
    std::ofstream(ToUtf8(full), std::ios::binary).write(bytes.data(), bytes.size());
#endif
    return full;
  }
  void MakeFolders(const Text& full) const {
    for (std::size_t i = Root().size() + 1; i <= full.size(); ++i) {
      if (i == full.size() || full[i] == kSep) {
#if defined(_WIN32)
        CreateDirectoryW(Long(full.substr(0, i)).c_str(), nullptr);
#else
        mkdir(ToUtf8(full.substr(0, i)).c_str(), 0755);
#endif
      }
    }
  }

#if defined(_WIN32)
  static constexpr char16_t kSep = u'\\';
#else
  static constexpr char16_t kSep = u'/';
#endif

 private:
  fs::path root_;
};

std::vector<std::string> Search(PlaceKind kind, const Text& path, const Text& text, int mode = 1) {
  AbortFlag abort{0};
  std::vector<std::string> out;
  SearchSink sink;
  sink.hits = [&](const Text& file, HitBatch& hits) { AppendEntries(file, hits, out); };
  SearchRun run({kind, path, text, {mode}, 3}, abort);
  EXPECT_EQ(run.Run(sink), RunEnd::Finished);
  return out;
}

// Strips the root from the entries' paths, so rows can be written without it.
std::vector<std::string> Relative(std::vector<std::string> v, const Tree& t) {
  std::string root = ToUtf8(t.Root()) + ToUtf8(Text(1, Tree::kSep));
  for (auto& e : v)
    if (e.rfind(root, 0) == 0) e = e.substr(root.size());
  return v;
}

std::string Sep() { return ToUtf8(Text(1, Tree::kSep)); }

TEST(SearchFiles, EncodingsAndLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
    std::vector<std::string> want;
  };
  std::string sjis = codepage::Encode(u"日本語\r\nの語");
  const Case cases[] = {
      {"UTF-8 BOM", "\xEF\xBB\xBFx\xC3\xA9", "é", {"f //(1):{2}xé"}},
      {"UTF-8 without BOM", "a\n\xE6\x97\xA5\xE6\x9C\xAC", "本", {"f //(2):{2}日本"}},
      {"UTF-16 LE", std::string("\xFF\xFE" "a\0\r\0b\0", 8), "b", {"f //(2):{1}b"}},
      {"UTF-16 BE", std::string("\xFE\xFF\0a\0\n\0b", 8), "b", {"f //(2):{1}b"}},
      {"system code page", sjis, "語", {"f //(1):{3}日本語", "f //(2):{2}の語"}},
      {"line-end mix", "a\r\na\ra\na", "a", {"f //(1):{1}a", "f //(2):{1}a", "f //(3):{1}a", "f //(4):{1}a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t;
    Text file = t.Write(u"f", c.bytes);
    EXPECT_EQ(Relative(Search(PlaceKind::File, file, FromUtf8(c.text)), t), c.want);
  }
}

// A real file searched in pieces by several threads (each reads its piece through a
// handle of its own, from where the piece begins) gives what it gives searched whole.
TEST(SearchFiles, ALargeFileSearchedInPiecesGivesWhatItGivesWhole) {
  Tree t;
  std::string bytes;
  std::string sjis = codepage::Encode(u"\u691c\u7d22 hit");
  for (int k = 0; k < 20000; ++k) {
    bytes += k % 3 ? "a line with a hit\r\n" : "none\n";
    if (k == 12000) bytes += sjis + "\r\n";  // the encoding decided in a later piece
  }
  Text file = t.Write(u"big.txt", bytes);
  std::vector<std::vector<std::string>> got;
  for (std::uint64_t piece : {std::uint64_t{1} << 30, std::uint64_t{5000}, std::uint64_t{65536}}) {
    AbortFlag abort{0};
    std::vector<std::string> out;
    SearchSink sink;
    sink.hits = [&](const Text& f, HitBatch& hits) { AppendEntries(f, hits, out); };
    SearchRequest req{PlaceKind::File, file, u"hit", {1}, 4};
    req.pieceBytes = piece;
    EXPECT_EQ(SearchRun(req, abort).Run(sink), RunEnd::Finished);
    got.push_back(Relative(out, t));
  }
  // 13,333 lines "a line with a hit" and the Shift-JIS one, line 12,002.
  ASSERT_EQ(got[0].size(), 13334u);
  EXPECT_EQ(got[0][8000], "big.txt //(12002):{4}\xE6\xA4\x9C\xE7\xB4\xA2 hit");
  EXPECT_EQ(got[0].back(), "big.txt //(20001):{15}a line with a hit");
  EXPECT_EQ(got[1], got[0]);
  EXPECT_EQ(got[2], got[0]);
}

// The system's file system, with a deed done as each listing returns: the files are then
// changed between the listing that names them and their reading.
class ChangingAfterListing : public FileSystem {
 public:
  explicit ChangingAfterListing(std::function<void()> change) : change_(std::move(change)) {}
  char16_t Separator() const override { return real_.Separator(); }
  bool List(const Text& folder, FolderListing& out) override { return real_.List(folder, out); }
  bool ListPacked(const Text& folder, PackedListing& out) override {
    bool listed = real_.ListPacked(folder, out);
    change_();
    return listed;
  }
  bool ListIdentified(const Text& folder, PackedListing& out, FolderId& id,
                      bool& known) override {
    bool listed = real_.ListIdentified(folder, out, id, known);
    change_();
    return listed;
  }
  bool Identify(const Text& folder, FolderId& out) override { return real_.Identify(folder, out); }
  std::unique_ptr<ByteSource> Open(const Text& file) override { return real_.Open(file); }

 private:
  FileSystem& real_ = SystemFileSystem();
  std::function<void()> change_;
};

// A file is read as it is when it is read, whatever size it had when its folder was listed.
TEST(SearchFiles, AFileChangedAfterItsFolderWasListedIsReadAsItIsThen) {
  std::string lines;
  for (int k = 0; k < 3000; ++k) lines += "a line with a hit\n";
  struct Row {
    const char* label;
    std::string listed, read;
    std::vector<std::string> want;  // empty: see `count`
    std::size_t count;
  };
  const Row rows[] = {
      {"grown", "no\n", "no\nhit\n", {"f //(2):{1}hit"}, 1},
      {"shrunk", "hit\n" + std::string(40000, 'p') + "\nhit at the end\n", "hit\n",
       {"f //(1):{1}hit"}, 1},
      {"emptied", "hit\n", "", {}, 0},
      {"filled from empty", "", "a hit\n", {"f //(1):{3}a hit"}, 1},
      {"grown past the size of a piece", "x", lines, {}, 3000},
  };
  for (const Row& row : rows) {
    for (PlaceKind kind : {PlaceKind::Folder, PlaceKind::Tree}) {
      SCOPED_TRACE(std::string(row.label) + (kind == PlaceKind::Tree ? ", tree" : ", folder"));
      Tree t;
      t.Write(u"f", row.listed);
      bool changed = false;
      ChangingAfterListing fs([&] {
        if (!std::exchange(changed, true)) t.Write(u"f", row.read);
      });
      AbortFlag abort{0};
      std::vector<std::string> out;
      SearchSink sink;
      sink.hits = [&](const Text& file, HitBatch& hits) { AppendEntries(file, hits, out); };
      SearchRequest req{kind, t.Root(), u"hit", {1}, 4};
      req.pieceBytes = 4096;
      EXPECT_EQ(SearchRun(req, abort, fs).Run(sink), RunEnd::Finished);
      EXPECT_TRUE(changed);
      const auto got = Relative(out, t);
      ASSERT_EQ(got.size(), row.count);
      if (!row.want.empty()) {
        EXPECT_EQ(got, row.want);
      }
      if (row.count == 3000) {
        EXPECT_EQ(got.back(), "f //(3000):{15}a line with a hit");
      }
    }
  }
}

TEST(SearchFiles, TreeAndFolderRunsOnRealFilesListHitsInWalkOrder) {
  Tree t;
  t.Write(u"A/a.txt", "hit");
  t.Write(u"B/b.txt", "hit");
  t.Write(u"B/C/c.txt", "hit");
  t.Write(u"t.txt", "hit");
  t.Write(u".dot/d.txt", "hit");
  t.Write(u".skipped", "hit");
  const std::string s = Sep();
  std::vector<std::string> want = {"B" + s + "C" + s + "c.txt //(1):{1}hit",
                                   "B" + s + "b.txt //(1):{1}hit",
                                   "A" + s + "a.txt //(1):{1}hit",
                                   ".dot" + s + "d.txt //(1):{1}hit",
                                   "t.txt //(1):{1}hit"};
  EXPECT_EQ(Relative(Search(PlaceKind::Tree, t.Root(), u"hit"), t), want);
  EXPECT_EQ(Relative(Search(PlaceKind::Folder, t.Root(), u"hit"), t),
            (std::vector<std::string>{"t.txt //(1):{1}hit"}));
}

TEST(SearchFiles, ALinkLoopIsWalkedOnce) {
  Tree t;
  t.Write(u"A/a.txt", "hit");
  std::error_code ec;
  fs::create_directory_symlink(fs::path(ToUtf8(t.Root())), fs::path(ToUtf8(t.Join(u"A/loop"))), ec);
  if (ec) GTEST_SKIP() << "this platform can't make a folder link here: " << ec.message();
  auto got = Relative(Search(PlaceKind::Tree, t.Root(), u"hit"), t);
  // Either way in is fine ("A" or "A/loop/A" is never reached); the file comes once.
  EXPECT_EQ(got, (std::vector<std::string>{"A" + Sep() + "a.txt //(1):{1}hit"}));
}

TEST(SearchFiles, ADeepTreeWithPathsPastMaxPath) {
  Tree t;
  Text rel;
#if defined(_WIN32)
  const int depth = 200;  // about 400 characters: past MAX_PATH
#else
  const int depth = 1500;  // about 3000 characters, inside PATH_MAX
#endif
  for (int i = 0; i < depth; ++i) rel += u"d/";
  Text deep = t.Write(rel + u"leaf.txt", "hit");
  auto got = Search(PlaceKind::Tree, t.Root(), u"hit");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], ToUtf8(deep) + " //(1):{1}hit");
  EXPECT_GT(deep.size(), 260u);
}

TEST(SearchFiles, AFileThatCantBeReadIsPassedOverSilently) {
  Tree t;
  Text locked = t.Write(u"a.txt", "hit");
  t.Write(u"b.txt", "hit");
#if defined(_WIN32)
  // Held open without any sharing by this test: no other open can succeed.
  HANDLE h = CreateFileW(Long(locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  auto got = Relative(Search(PlaceKind::Folder, t.Root(), u"hit"), t);
  CloseHandle(h);
#else
  if (geteuid() == 0) GTEST_SKIP() << "running as root: file permissions do not stop reading";
  chmod(ToUtf8(locked).c_str(), 0);
  auto got = Relative(Search(PlaceKind::Folder, t.Root(), u"hit"), t);
#endif
  EXPECT_EQ(got, (std::vector<std::string>{"b.txt //(1):{1}hit"}));
}

TEST(SearchFiles, AFileOpenForWritingElsewhereIsStillRead) {
#if !defined(_WIN32)
  GTEST_SKIP() << "sharing modes exist on Windows only";
#else
  Tree t;
  Text f = t.Write(u"a.txt", "hit");
  HANDLE h = CreateFileW(Long(f).c_str(), GENERIC_WRITE | DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  auto got = Relative(Search(PlaceKind::Folder, t.Root(), u"hit"), t);
  CloseHandle(h);
  EXPECT_EQ(got, (std::vector<std::string>{"a.txt //(1):{1}hit"}));
#endif
}

TEST(SearchFiles, NamesTheSystemTakesForDevicesOrCutsAreFilesLikeAnyOther) {
  // Each is a plain file (on Windows made by its "\\?\" form); its plain path would open a
  // device ("com1" would block the run) or a file with the name cut.
  struct Row {
    const char* label;
    Text name;
    bool inFolderRun;  // directly in the root, so the folder run finds it too
  };
  const Row rows[] = {
      {"aux", u"aux", true},
      {"con with a type", u"con.txt", true},
      {"com1", u"com1", true},
      {"lpt1 with a type", u"lpt1.log", true},
      {"nul with a type", u"nul.bin", true},
      {"ends in a dot", u"ends in a dot.", true},
      {"ends in a blank", u"ends in a blank ", true},
      {"in a folder named prn.", u"prn./inside.txt", false},
  };
  Tree t;
  for (const Row& row : rows) t.Write(row.name, "hit");
  const auto tree = Relative(Search(PlaceKind::Tree, t.Root(), u"hit"), t);
  const auto folder = Relative(Search(PlaceKind::Folder, t.Root(), u"hit"), t);
  auto has = [](const std::vector<std::string>& entries, const std::string& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::string entry = ToUtf8(row.name);  // the path as the user knows it
    for (auto& c : entry)
      if (c == '/') c = Sep()[0];
    entry += " //(1):{1}hit";
    EXPECT_TRUE(has(tree, entry)) << "tree run";
    EXPECT_EQ(has(folder, entry), row.inFolderRun) << "folder run";
  }
  EXPECT_EQ(tree.size(), std::size(rows));
  EXPECT_EQ(folder.size(), std::size(rows) - 1);
}

TEST(SearchFiles, NamesOutsideTheCodePage) {
  Tree t;
  Text name = u"\u00FC\u20AC\u0905\U0001F600.txt";
  t.Write(name, "hit");
  auto got = Relative(Search(PlaceKind::Tree, t.Root(), u"hit"), t);
  EXPECT_EQ(got, (std::vector<std::string>{ToUtf8(name) + " //(1):{1}hit"}));
}

TEST(SearchFiles, AFolderAndAMissingFileGiveNothing) {
  Tree t;
  t.Write(u"sub/x", "hit");
  EXPECT_TRUE(Search(PlaceKind::File, t.Join(u"sub"), u"hit").empty());
  EXPECT_TRUE(Search(PlaceKind::File, t.Join(u"none"), u"hit").empty());
  EXPECT_TRUE(Search(PlaceKind::Tree, t.Join(u"none"), u"hit").empty());
}

#if !defined(_WIN32)
TEST(SearchFiles, AFifoIsNotOpened) {
  Tree t;
  t.Write(u"b.txt", "hit");
  ASSERT_EQ(mkfifo(ToUtf8(t.Join(u"a.fifo")).c_str(), 0600), 0);
  auto got = Relative(Search(PlaceKind::Folder, t.Root(), u"hit"), t);
  EXPECT_EQ(got, (std::vector<std::string>{"b.txt //(1):{1}hit"}));
}
#endif

}  // namespace
}  // namespace pd::search::engine::test
