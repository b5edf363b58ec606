// The block YAML reader against libyaml: the same tree, node for node with
// marks, for every data file of the game and each form the reader takes;
// libyaml's reading, errors included, for everything it does not.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/DataFile.h"
#include "platform/core/Errors.h"
#include "platform/core/detail/BlockYaml.h"
#include "tests/support/DataTreeDiff.h"

namespace cd {
namespace {
namespace fs = std::filesystem;

// One reading of a text: its tree, or the message of its error.
struct Reading {
  // Set when the read succeeded. After a DataError it stays empty and error holds the message, so
  // exactly one side of a Reading is filled.
  std::optional<DataDocument> doc;
  std::string error;
};

// Goes straight to libyaml, without trying the block reader. Only a DataError becomes a Reading;
// any other exception escapes and fails the test. The name "d.yaml" has to match the one in
// WithParseYaml, since messages begin with it and are compared whole.
Reading WithLibyaml(const std::string& text) {
  Reading r;
  try {
    r.doc = detail::ReadYamlWithLibyaml(text, "d.yaml");
  } catch (const DataError& e) {
    r.error = e.what();
  }
  return r;
}

// Takes the public entry point, so the choice between the two readers is part of what is tested.
Reading WithParseYaml(const std::string& text) {
  Reading r;
  try {
    r.doc = DataFile::ParseYaml(text, "d.yaml");
  } catch (const DataError& e) {
    r.error = e.what();
  }
  return r;
}

// Searches subfolders too and matches the extension exactly, so a ".yml" file is passed over. The
// order of the result is unspecified, and a missing root throws.
std::vector<fs::path> YamlFilesUnder(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".yaml") files.push_back(entry.path());
  }
  return files;
}

TEST(BlockYaml, ReadsEveryDataFileOfTheGameAsLibyamlDoes) {
  const fs::path assets = fs::path(CITYDASH_SOURCE_DIR) / "assets";
  // Its anchors and aliases are libyaml's to read.
  const std::set<std::string> leftToLibyaml = {"scenes/TestTrack.yaml"};
  std::vector<fs::path> files = YamlFilesUnder(assets);
  // Without this floor, a wrong or empty folder would leave the loop nothing to do and the test
  // would pass without comparing anything.
  ASSERT_GT(files.size(), 20u);
  for (const fs::path& file : files) {
    // Relative to assets and with forward slashes on every platform, so that it can match the
    // entries of leftToLibyaml.
    std::string name = file.lexically_relative(assets).generic_string();
    std::string text;
    std::string reason;
    ASSERT_TRUE(DataFile::Read(file.string(), text, reason)) << name << ": " << reason;
    std::optional<DataDocument> block = detail::ReadBlockYaml(text);
    // tools/levelgen.py and the hand-written files stay inside what the reader
    // takes, or every load pays libyaml's price again.
    EXPECT_EQ(block.has_value(), !leftToLibyaml.count(name)) << name;
    // A file left to libyaml has no block tree to compare. The check above is an EXPECT, so one
    // file that is wrongly given up on is reported and the remaining files are still read.
    if (!block) continue;
    DataDocument full = detail::ReadYamlWithLibyaml(text, name);
    EXPECT_EQ(test::FirstDifference(block->root(), full.root()), "") << name;
  }
  // The fuzzer's seeds: mostly aliases, so only compared where taken.
  for (const fs::path& file : YamlFilesUnder(fs::path(CITYDASH_SOURCE_DIR) / "tests/fuzz/corpus/scenes")) {
    std::string text;
    std::string reason;
    ASSERT_TRUE(DataFile::Read(file.string(), text, reason)) << file << ": " << reason;
    // Giving up is no failure here, as the seeds carry no list of which ones the block reader
    // takes. The libyaml document is a temporary that lasts until the whole comparison has been
    // evaluated.
    if (std::optional<DataDocument> block = detail::ReadBlockYaml(text)) {
      EXPECT_EQ(test::FirstDifference(block->root(), detail::ReadYamlWithLibyaml(text, "f").root()), "") << file;
    }
  }
}

// One text and whether the block reader is expected to take it. A false taken says nothing about
// validity: libyaml may then give a tree or an error.
struct Snippet {
  const char* name;
  std::string text;
  bool taken;  // by the block reader; else it gives up and libyaml reads it
};

// gtest finds this through the argument's type, so it has to stay in Snippet's namespace. Failures
// then show the name instead of the struct's raw bytes.
void PrintTo(const Snippet& s, std::ostream* os) { *os << s.name; }

class BlockYamlSnippet : public testing::TestWithParam<Snippet> {};

TEST_P(BlockYamlSnippet, GivesLibyamlsTreeOrGivesUp) {
  const Snippet& s = GetParam();
  std::optional<DataDocument> block = detail::ReadBlockYaml(s.text);
  Reading full = WithLibyaml(s.text);
  // Checked in both directions: a form newly accepted fails here just as one newly refused does,
  // so taken must change along with the reader.
  ASSERT_EQ(block.has_value(), s.taken) << full.error;
  if (block) {
    // Catches a block reader that accepts a text libyaml refuses, and guards the dereference
    // below.
    ASSERT_TRUE(full.doc) << full.error;
    EXPECT_EQ(test::FirstDifference(block->root(), full.doc->root()), "");
  }
  // What the loaders get is libyaml's reading either way, errors included.
  Reading parsed = WithParseYaml(s.text);
  // Both messages are empty when both reads succeed, so this holds for good texts as well as bad
  // ones.
  EXPECT_EQ(parsed.error, full.error);
  // Has to stop the test on a mismatch, because the comparison below dereferences full.doc after
  // looking only at parsed.doc.
  ASSERT_EQ(parsed.doc.has_value(), full.doc.has_value());
  if (parsed.doc) {
    EXPECT_EQ(test::FirstDifference(parsed.doc->root(), full.doc->root()), "");
  }
}

// Writes depth keys, each two columns further in, then a value under the last. Nested(2) gives
// "k:", "  k:" and "    v: 1", which is three maps. The indentation makes the text grow with the
// square of depth.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += std::string(static_cast<std::size_t>(2 * i), ' ') + "k:\n";
  return text + std::string(static_cast<std::size_t>(2 * depth), ' ') + "v: 1\n";
}

// gtest numbers these cases by position, so inserting one shifts the test names after it. Each
// error case breaks one rule: in "key between two columns", a stands at column 0 and b at 4, so c
// at 2 belongs to neither map. The depths 150 and 250 lie on either side of the block reader's
// nesting limit.
INSTANTIATE_TEST_SUITE_P(
    Data, BlockYamlSnippet,
    testing::Values(
        // What the reader takes.
        Snippet{"plain", "a: 1\nb: two  words\nc: -0.5\nd: .5\ne: http://x/y?q=1\nf: 12:30\ng: a, b] c\n", true},
        Snippet{"quoted", "a: 'it''s'\nb: \"q\\\"x\\\\y\\n\\t\\/\"\nc: ''\nd: \"\"\ne: ' a # b '\nf: \"#41EEFF\"\n",
                true},
        Snippet{"nulls", "a: ~\nb: null\nc: NULL\nd: 'null'\ne:\nf:   # nothing\n~: key\ng:", true},
        Snippet{"nested maps", "a:\n  b:\n    c: 1\n  d: 2\ne: 3\n", true},
        Snippet{"list at its key's column", "list:\n- 1\n-\n- two\nnext: 3\n", true},
        Snippet{"lists", "- a: 1\n  b: 2\n- c: 3\n-\n  d: 4\n- \n- - x\n  - y\n-   e: 5\n    f:\n    - 6\n", true},
        Snippet{"lists under keys", "a:\n  - 1\n  -\n    b: 2\nc:\n    - x\n", true},
        Snippet{"flow everywhere",
                "v: [0.0, -0.5, 24.0]\nm: {x: 1, y: 'two', z: \"3\"}\nn: [[1, 2], {a: [b]}]\n"
                "e: []\nf: {}\ng: [ a , b c ]\nh: [ ]\ni: ['a,b', \"c]\", x#y]\nj:\n  - [x]\n  - {k: ~}\n",
                true},
        Snippet{"comments and blank lines", "# head\n\n   # indented\na: 1 # tail\nb: x#y\nc: 'q' # c\n\n\nd: 2\n",
                true},
        Snippet{"keys", "key with spaces: v\n\"quoted key\": 1\n'single': 2\na: 1\na: 2\n", true},
        Snippet{"indented root", "  a: 1\n  b:\n   - 2\n", true}, Snippet{"no final newline", "a:\n  - [1, 2]", true},
        Snippet{"empty", "", true}, Snippet{"only comments", "# a\n\n  # b", true},
        Snippet{"nesting well inside the limits", Nested(150), true},
        // What it leaves to libyaml.
        Snippet{"tab", "a:\tb\n", false}, Snippet{"carriage return", "a: 1\r\nb: 2\r\n", false},
        Snippet{"non-ASCII", "a: \"\xc3\xa9t\xc3\xa9\"\n", false}, Snippet{"control character", "a: 1\x01\n", false},
        Snippet{"anchor and alias", "a: &x 1\nb: *x\n", false}, Snippet{"tag", "a: !t 1\n", false},
        Snippet{"literal block", "a: |\n  x\n", false}, Snippet{"folded block", "a: >\n  x\n", false},
        Snippet{"plain over two lines", "a: one\n  two\n", false},
        Snippet{"plain over a blank line", "- one\n\n  two\n", false},
        Snippet{"quoted over two lines", "a: 'one\n  two'\n", false},
        Snippet{"flow over two lines", "a: [1,\n  2]\n", false}, Snippet{"directive", "%YAML 1.1\n---\na: 1\n", false},
        Snippet{"document start", "---\na: 1\n", false}, Snippet{"two documents", "a: 1\n---\nb: 2\n", false},
        Snippet{"complex key", "? a\n: b\n", false}, Snippet{"unicode escape", "a: \"\\u0041\"\n", false},
        Snippet{"line continuation", "a: \"x\\\n  y\"\n", false}, Snippet{"root scalar", "just words\n", false},
        Snippet{"root flow", "[1, 2]\n", false}, Snippet{"space before the colon", "a : 1\n", false},
        Snippet{"long key", std::string(1100, 'k') + ": 1\n", false}, Snippet{"deep nesting", Nested(250), false},
        Snippet{"empty flow entries", "a: [1, , 2]\nb: [1, 2,]\nc: {x: }\n", false},
        Snippet{"flow map without values", "a: {b, c}\n", false}, Snippet{"pair in a flow list", "a: [b: c]\n", false},
        Snippet{"flow key", "[a]: b\n", false}, Snippet{"text after a quote", "a: 'x'y\n", false},
        Snippet{"comment against a quote", "a: 'x'#c\n", false},
        // Errors: libyaml's message and place.
        Snippet{"map value on a map value's line", "a: b: c\n", false},
        Snippet{"key deeper than its map", "a: 1\n b: 2\n", false},
        Snippet{"key between two columns", "a:\n    b: 1\n  c: 2\n", false},
        Snippet{"entry after a map", "a: 1\n- b\n", false}, Snippet{"key after a list", "- a\nb: 1\n", false},
        Snippet{"unclosed flow", "a: [1, 2\n", false}, Snippet{"unclosed quote", "a:\n  b: 'x\n", false}));

}  // namespace
}  // namespace cd
