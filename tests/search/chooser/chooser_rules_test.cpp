/*
 * Checks the chooser's plain value functions with literal inputs, without a window or a real
 * folder. Folder history becomes key and text pairs to write, and stored values become a history
 * again; stored integers become a case mode or a skip flag; paths are split into ancestors, last
 * name and drive. The tests share no state, so their order does not matter.
 */
#include "search/chooser/chooser_rules.h"

#include <gtest/gtest.h>

namespace pd::search::chooser {
namespace {

std::vector<Text> Folders(std::size_t n) {
  std::vector<Text> history;
  for (std::size_t i = 0; i < n; ++i) history.push_back(u"C:\\f" + HistoryKey(i) + u"\\");
  return history;
}

TEST(ChooserHistory, WritesTheNewestTenAtMost) {
  struct Row {
    const char* label;
    std::size_t entries;
    std::size_t keys;
  };
  const Row rows[] = {
      {"empty history writes nothing", 0, 0},  {"three entries, three keys", 3, 3},
      {"ten entries fill every key", 10, 10},  {"eleven: the newest ten", 11, 10},
      {"twelve: the newest ten", 12, 10},      {"twenty: the newest ten", 20, 10},
      {"twenty-one: the newest ten", 21, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::vector<Text> history = Folders(row.entries);
    auto writes = HistoryWrites(history);
    EXPECT_EQ(HistoryKeysWritten(row.entries), row.keys);
    // Stops on a mismatch, because a longer result would make the loop read past the end of
    // history. With eleven entries, keys 0 to 9 take history[0] to history[9], and history[10] is
    // left out.
    ASSERT_EQ(writes.size(), row.keys);
    for (std::size_t i = 0; i < writes.size(); ++i) {
      EXPECT_EQ(writes[i].first, HistoryKey(i));
      EXPECT_EQ(writes[i].second, history[i]) << "key " << i << " must hold entry " << i;
    }
  }
}

TEST(ChooserHistory, KeysAreDecimal) {
  EXPECT_EQ(HistoryKey(0), u"0");
  EXPECT_EQ(HistoryKey(9), u"9");
  EXPECT_EQ(HistoryKey(10), u"10");
}

TEST(ChooserHistory, StoredValuesSkipEmptyKeysAndKeepOrder) {
  std::vector<Text> stored{u"C:\\a\\", u"", u"D:\\b\\", u"", u"C:\\a\\"};
  EXPECT_EQ(HistoryFromStored(stored), (std::vector<Text>{u"C:\\a\\", u"D:\\b\\", u"C:\\a\\"}));
  EXPECT_TRUE(HistoryFromStored(std::vector<Text>(10)).empty());
}

TEST(ChooserCase, OnlyAStoredOneIsExact) {
  // The low 16 bits of both 65537 (0x10001) and -65535 (0xFFFF0001) are 1, so these rows fail if
  // the value is cut to 16 bits before it is compared.
  const struct {
    int stored, mode;
  } cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}, {65537, 0}, {-65535, 0}};
  for (const auto& c : cases) EXPECT_EQ(CaseModeFromStored(c.stored), c.mode) << c.stored;
}

TEST(ChooserSkipBinary, OnlyAStoredOneLeavesBinaryFilesOut) {
  const struct {
    int stored;
    bool skip;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {65537, false}, {-65535, false}};
  for (const auto& c : cases) EXPECT_EQ(SkipBinaryFromStored(c.stored), c.skip) << c.stored;
}

TEST(ChooserPaths, AncestorsAndNames) {
  EXPECT_EQ(PathAncestors(u"C:\\a\\b"), (std::vector<Text>{u"C:\\", u"C:\\a", u"C:\\a\\b"}));
  EXPECT_EQ(PathAncestors(u"C:\\"), (std::vector<Text>{u"C:\\"}));
  // Server and share together form the root, so there is no entry for the server alone.
  EXPECT_EQ(PathAncestors(u"\\\\srv\\share\\x"),
            (std::vector<Text>{u"\\\\srv\\share\\", u"\\\\srv\\share\\x"}));
  EXPECT_EQ(LastName(u"C:\\a\\b"), u"b");
  EXPECT_EQ(LastName(u"C:\\"), u"C:\\");
}

TEST(ChooserPaths, DriveAlone) {
  struct Row {
    const char* label;
    Text in;
    std::optional<char16_t> letter;
  };
  const Row rows[] = {
      {"letter and colon", u"c:", u'c'},
      {"drive list caption", u"d: [DATA]", u'd'},
      {"root is a folder", u"C:\\", std::nullopt},
      {"drive-relative folder", u"C:work", std::nullopt},
      {"one letter", u"C", std::nullopt},
      {"not a letter", u"1:", std::nullopt},
      {"empty", u"", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(DriveOnlyLetter(row.in), row.letter);
  }
  EXPECT_EQ(DrivePart(u"C:\\data"), u"C:");
  EXPECT_EQ(DrivePart(u"C"), u"C");
}

}  // namespace
}  // namespace pd::search::chooser
