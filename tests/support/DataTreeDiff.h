#pragma once
// Two data trees held to each other node by node: kind, quoting, text, mark,
// size and key order. Header-only, for the tests and the fuzz target that
// compare the block YAML reader with libyaml's.

#include <string>

#include "platform/core/DataNode.h"

namespace cd::test {

inline std::string DescribeNode(DataNode n) {
  const char* kind = n.IsNull() ? "null" : n.IsScalar() ? "scalar" : n.IsSequence() ? "list" : n.IsMap() ? "map" : "?";
  std::string text = std::string(kind) + (n.IsQuoted() ? " quoted" : "") + " at " + std::to_string(n.Mark().line) +
                     ":" + std::to_string(n.Mark().column) + " size " + std::to_string(n.size());
  if (n.IsScalar()) text += " '" + std::string(n.Scalar()) + "'";
  return text;
}

/// Empty when the trees are the same; else where they first differ and how.
inline std::string FirstDifference(DataNode a, DataNode b, const std::string& path = "root") {
  std::string da = DescribeNode(a);
  std::string db = DescribeNode(b);
  if (da != db) return path + ": " + da + " vs " + db;
  if (a.IsSequence()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      std::string d = FirstDifference(a[i], b[i], path + "[" + std::to_string(i) + "]");
      if (!d.empty()) return d;
    }
  } else if (a.IsMap()) {
    auto ia = a.begin();
    auto ib = b.begin();
    for (std::size_t i = 0; i < a.size(); ++i, ++ia, ++ib) {
      std::string at = path + "{" + std::to_string(i) + "}";
      std::string d = FirstDifference((*ia).first, (*ib).first, at + ".key");
      if (d.empty()) d = FirstDifference((*ia).second, (*ib).second, at + ".value");
      if (!d.empty()) return d;
    }
  }
  return "";
}

}  // namespace cd::test
