/*
 * Turns parsed data nodes into typed field values and turns values back into short text. The value
 * readers share one contract: on success they store the result and return true, and on failure
 * they report through the FieldReader, return false and leave the caller's value as it was. The
 * vector, colour and rotation readers are built on ReadFloat, so one bad element is reported at
 * its own node.
 */
#include "platform/core/Fields.h"

#include <cmath>
#include <cstdio>

#include "platform/core/ComponentType.h"

namespace cd {
namespace fields {
namespace {

std::string Shown(const DataNode& n) {
  if (n.IsScalar()) return "'" + std::string(n.Scalar()) + "'";
  if (n.IsSequence()) return "a list";
  if (n.IsMap()) return "a map";
  return "nothing";
}

// The constant false lets a reader report the mismatch and leave in a single return statement.
bool Expect(const DataNode& n, FieldReader& r, const char* what) {
  r.Fail(n, std::string("expected ") + what + ", got " + Shown(n));
  return false;
}

// A failure part way leaves the earlier elements written, so callers pass a local array and copy
// it out only on true. A wrong count is reported against the whole list, a bad element by
// ReadFloat alone.
bool ReadFloats(const DataNode& n, float* out, std::size_t count, FieldReader& r, const char* what) {
  if (!n.IsSequence() || n.size() != count) return Expect(n, r, what);
  for (std::size_t i = 0; i < count; ++i) {
    if (!ReadFloat(n[i], out[i], r)) return false;
  }
  return true;
}

}  // namespace

bool ReadBool(const DataNode& n, bool& out, FieldReader& r) {
  bool v;
  if (!n.IsScalar() || !n.AsBool(v)) return Expect(n, r, "true or false");
  out = v;
  return true;
}

bool ReadInt(const DataNode& n, int& out, FieldReader& r) {
  int v;
  if (!n.IsScalar() || !n.AsInt(v)) return Expect(n, r, "a whole number");
  out = v;
  return true;
}

bool ReadFloat(const DataNode& n, float& out, FieldReader& r) {
  float v;
  // Infinities and NaN are refused even when they parse, so no field ever receives one from here.
  if (!n.IsScalar() || !n.AsFloat(v) || !std::isfinite(v)) return Expect(n, r, "a number");
  out = v;
  return true;
}

bool ReadString(const DataNode& n, std::string& out, FieldReader& r) {
  if (!n.IsScalar()) return Expect(n, r, "text");
  out = n.Scalar();
  return true;
}

bool ReadVector2(const DataNode& n, Vector2& out, FieldReader& r) {
  float v[2];
  if (!ReadFloats(n, v, 2, r, "[x, y]")) return false;
  out = {v[0], v[1]};
  return true;
}

bool ReadVector3(const DataNode& n, Vector3& out, FieldReader& r) {
  float v[3];
  if (!ReadFloats(n, v, 3, r, "[x, y, z]")) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

bool ReadColor(const DataNode& n, Color& out, FieldReader& r) {
  if (n.IsScalar()) {
    auto c = Color::ParseHtml(n.Scalar());
    if (!c) return Expect(n, r, "a colour such as \"#41EEFF\" or [r, g, b, a]");
    out = *c;
    return true;
  }
  if (n.IsSequence() && (n.size() == 3 || n.size() == 4)) {
    // Alpha starts at 1, so the three-element form is opaque: [1, 0, 0] gives {1, 0, 0, 1}.
    float v[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < n.size(); ++i) {
      if (!ReadFloat(n[i], v[i], r)) return false;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
  }
  return Expect(n, r, "a colour such as \"#41EEFF\" or [r, g, b, a]");
}

bool ReadRotation(const DataNode& n, Quaternion& out, FieldReader& r) {
  Vector3 e;
  if (!ReadVector3(n, e, r)) return false;
  out = Quaternion::Euler(e);
  return true;
}

// A null node counts as an empty list. The element callback returns nothing, so true means only
// that the node had the right shape; a bad element shows up just in what the callback reports.
bool ReadSequence(const DataNode& n, FieldReader& r, const std::function<void(std::size_t, const DataNode&)>& element,
                  std::size_t* size) {
  if (n.IsNull()) {
    if (size) *size = 0;
    return true;
  }
  if (!n.IsSequence()) return Expect(n, r, "a list");
  // Stored before the first element call, so a callback may already rely on the count.
  if (size) *size = n.size();
  if (element) {
    for (std::size_t i = 0; i < n.size(); ++i) element(i, n[i]);
  }
  return true;
}

// Members whose key is absent are not read and keep their present value. An unknown key is
// reported with the accepted ones, yet the remaining entries are still read and the result stays
// true.
bool ReadRecord(const DataNode& n, FieldReader& r, std::initializer_list<RecordMember> members) {
  if (!n.IsMap()) return Expect(n, r, "a map");
  for (const auto& entry : n) {
    std::string_view key = entry.first.Scalar();
    const RecordMember* member = nullptr;
    for (const RecordMember& m : members) {
      if (key == m.key) member = &m;
    }
    if (!member) {
      std::string known;
      for (const RecordMember& m : members) known.append(known.empty() ? "" : ", ").append(m.key);
      r.Fail(entry.first, "unknown key '" + std::string(key) + "' (expected " + known + ")");
      continue;
    }
    member->read(entry.second);
  }
  return true;
}

// %g keeps six significant digits, so 0.1f shows as 0.1 and 1234567 as 1.23457e+06; the longest
// result fits the buffer easily.
std::string ShowFloat(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

std::string ShowFloats(std::initializer_list<float> values) {
  std::string out = "(";
  for (float v : values) {
    // The opening bracket is already in the text, so a length above 1 means a value came before: 1
    // and 2.5 give (1, 2.5).
    if (out.size() > 1) out.append(", ");
    out.append(ShowFloat(v));
  }
  return out.append(")");
}

std::string ShowObject(const Object* o) {
  if (!o) return "none";
  if (const auto* c = dynamic_cast<const Component*>(o)) return c->describe();
  return o->name();
}

}  // namespace fields

namespace detail {

// Names are tried before numbers, and a name's index is its value: with Off and On, "On" gives 1.
// A whole number matching no name is stored as it is.
bool ReadEnum(const DataNode& n, const std::vector<std::string>& names, int& out, FieldReader& r) {
  if (n.IsScalar()) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (n.Scalar() == names[i]) {
        out = static_cast<int>(i);
        return true;
      }
    }
    int v;
    if (n.AsInt(v)) {
      out = v;
      return true;
    }
  }
  r.Fail(n, "expected " + EnumTypeName(names) + ", got " +
                (n.IsScalar() ? "'" + std::string(n.Scalar()) + "'" : "no value"));
  return false;
}

std::string EnumTypeName(const std::vector<std::string>& names) {
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
  return out;
}

// A value outside the names is shown as digits: with two names, 5 gives "5".
std::string ShowEnum(const std::vector<std::string>& names, int value) {
  if (value >= 0 && static_cast<std::size_t>(value) < names.size()) return names[static_cast<std::size_t>(value)];
  return std::to_string(value);
}

}  // namespace detail
}  // namespace cd
