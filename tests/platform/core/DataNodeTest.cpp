// The data files' parser and node tree: the same values, positions and
// refusals the loaders have always relied on.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "platform/core/DataFile.h"
#include "platform/core/Errors.h"

namespace cd {
namespace {

DataDocument Parse(const std::string& text) { return DataFile::ParseYaml(text, "d.yaml"); }

std::string ParseError(const std::string& text) {
  try {
    Parse(text);
  } catch (const DataError& e) {
    return e.what();
  }
  return "no error";
}

struct ScalarCase {
  const char* text;  // as written in a file
  std::optional<int> asInt;
  std::optional<float> asFloat;
  std::optional<bool> asBool;
};

void PrintTo(const ScalarCase& c, std::ostream* os) { *os << c.text; }

class ScalarConversion : public testing::TestWithParam<ScalarCase> {};

TEST_P(ScalarConversion, ReadsNumbersAndBooleansAsTheFilesAlwaysWereRead) {
  const ScalarCase& c = GetParam();
  DataDocument doc = Parse(std::string("v: ") + c.text);
  DataNode v = doc.root()["v"];
  int i = -7;
  float f = -7;
  bool b = false;
  ASSERT_EQ(v.AsInt(i), c.asInt.has_value());
  if (c.asInt) {
    EXPECT_EQ(i, *c.asInt);
  }
  ASSERT_EQ(v.AsFloat(f), c.asFloat.has_value());
  if (c.asFloat && std::isnan(*c.asFloat)) {
    EXPECT_TRUE(std::isnan(f));
  } else if (c.asFloat) {
    EXPECT_EQ(std::memcmp(&f, &*c.asFloat, sizeof f), 0) << f;  // the very same float, not a near one
  }
  ASSERT_EQ(v.AsBool(b), c.asBool.has_value());
  if (c.asBool) {
    EXPECT_EQ(b, *c.asBool);
  }
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::nullopt_t no = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Data, ScalarConversion,
    testing::Values(ScalarCase{"12", 12, 12.0f, no}, ScalarCase{"-3", -3, -3.0f, no}, ScalarCase{"+5", 5, 5.0f, no},
                    ScalarCase{"+-5", no, no, no}, ScalarCase{"0", 0, 0.0f, no},
                    // A leading 0 is octal and 0x hex for whole numbers, as it always was.
                    ScalarCase{"010", 8, 10.0f, no}, ScalarCase{"08", no, 8.0f, no}, ScalarCase{"0x1F", 31, no, no},
                    ScalarCase{"2147483647", 2147483647, 2147483648.0f, no},
                    ScalarCase{"2147483648", no, 2147483648.0f, no}, ScalarCase{"0.1", no, 0.1f, no},
                    ScalarCase{"-.5", no, -0.5f, no}, ScalarCase{"1e3", no, 1000.0f, no},
                    ScalarCase{"1.5E-3", no, 1.5e-3f, no}, ScalarCase{"1e39", no, no, no},
                    ScalarCase{"1e-50", no, 0.0f, no}, ScalarCase{"1.0f", no, no, no},
                    ScalarCase{"\"7 \"", 7, 7.0f, no}, ScalarCase{"\" 7\"", no, no, no},
                    ScalarCase{".inf", no, kInf, no}, ScalarCase{"-.Inf", no, -kInf, no},
                    ScalarCase{".NaN", no, kNaN, no}, ScalarCase{"inf", no, no, no}, ScalarCase{"nan", no, no, no},
                    ScalarCase{"true", no, no, true}, ScalarCase{"Yes", no, no, true}, ScalarCase{"ON", no, no, true},
                    ScalarCase{"n", no, no, false}, ScalarCase{"Off", no, no, false}, ScalarCase{"tRUE", no, no, no},
                    ScalarCase{"[1]", no, no, no}, ScalarCase{"~", no, no, no}));

TEST(DataNode, KeepsKindsAndPositionsOfWhatIsWritten) {
  DataDocument doc = Parse(
      "a: ~\n"
      "b: \"null\"\n"
      "c:\n"
      "d: [1, {e: 2}]\n"
      "f: &x {g: 1}\n"
      "h: *x\n"
      "a: second\n");
  DataNode root = doc.root();
  ASSERT_TRUE(root.IsMap());
  EXPECT_EQ(root.size(), 7u);  // a repeated key stays visible to the loaders' checks
  EXPECT_TRUE(root["a"].IsNull());
  EXPECT_EQ(root["a"].Mark().line, 0);  // the first of a repeated key
  EXPECT_TRUE(root["b"].IsScalar());
  EXPECT_TRUE(root["b"].IsQuoted());
  EXPECT_EQ(root["b"].Scalar(), "null");
  // A missing value is null, placed just after its key's colon.
  EXPECT_TRUE(root["c"].IsNull());
  EXPECT_EQ(root["c"].Mark().line, 2);
  EXPECT_EQ(root["c"].Mark().column, 2);
  DataNode d = root["d"];
  ASSERT_TRUE(d.IsSequence());
  EXPECT_EQ(d[1]["e"].Scalar(), "2");
  EXPECT_EQ(d[1]["e"].Mark().line, 3);
  EXPECT_EQ(d[1]["e"].Mark().column, 11);
  EXPECT_FALSE(d[2].IsDefined());
  // An alias is its anchor's node, with the anchor's position.
  EXPECT_EQ(root["h"]["g"].Mark().line, 4);
  DataNode absent = root["nope"];
  EXPECT_FALSE(absent);
  EXPECT_FALSE(absent.IsNull());
  EXPECT_TRUE(absent.Mark().is_null());

  int pairs = 0;
  for (const auto& kv : root) {
    EXPECT_TRUE(kv.first.IsScalar());
    ++pairs;
  }
  EXPECT_EQ(pairs, 7);
}

TEST(DataNode, AnEmptyFileIsANullDocumentWithoutAPosition) {
  for (const char* text : {"", "# only a comment\n"}) {
    DataDocument doc = Parse(text);
    EXPECT_TRUE(doc.root().IsNull()) << text;
    EXPECT_TRUE(doc.root().Mark().is_null()) << text;
  }
  // Only the first document counts.
  EXPECT_EQ(Parse("a: 1\n---\nb: [\n").root()["a"].Scalar(), "1");
}

TEST(DataFile, RefusesWithTheFileLineAndColumn) {
  struct Case {
    std::string text;
    const char* error;
  };
  std::string deep(2000, '[');  // with the map around them, one too many
  const Case cases[] = {
      {"a: [1, 2\n",
       "d.yaml:2:1: did not find expected ',' or ']' (while parsing a flow sequence that starts at line 1)"},
      // The end of a file without a final newline is on its last line.
      {"a: [1, 2", "d.yaml:1:9: did not find expected ',' or ']'"},
      {"a: 1\nb: *nowhere\n", "d.yaml:2:4: the alias '*nowhere' names no anchor before it"},
      {"a: &s [1, *s]\n", "d.yaml:1:11: an alias may not refer to the node that contains it"},
      {"a: " + deep + "\n", "d.yaml:1:2003: lists and maps nest more than 2000 deep"},
      {"a: 1\nb: \xff\n", "d.yaml:2:4: invalid leading UTF-8 octet"},
      // Deep inside otherwise plain block YAML, which the block reader gives up
      // on: still libyaml's message and place.
      {"objects:\n  - id: 1\n    name: A\n   tag: B\n",
       "d.yaml:4:4: did not find expected '-' indicator (while parsing a block collection that starts at line 2)"},
      {"a:\n  b: 1\n  c: 'x\n",
       "d.yaml:4:1: found unexpected end of stream (while scanning a quoted scalar that starts at line 3)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseError(c.text).rfind(c.error, 0), 0u) << ParseError(c.text);
  }
}

}  // namespace
}  // namespace cd
