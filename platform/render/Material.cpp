/*
 * Turns YAML text into Material objects and holds the float lookups that materials and property
 * blocks share in style. A static initialiser registers LoadFile with the AssetCache; LoadFile
 * reads the text and hands it to Material::Parse, which parses the YAML and passes its root to
 * Build. Build sends each known key to its own reader, and then fills in defaults that depend on
 * the shader. The readers report bad values through Fail, which throws a DataError, so a caller
 * gets either a complete material or an exception.
 */
#include "platform/render/Material.h"

#include <cmath>
#include <filesystem>

#include "platform/core/DataFile.h"
#include "platform/core/Errors.h"
#include "platform/render/detail/Stb.h"

namespace cd {
namespace {

// Where a material file went wrong, with the node's position.
[[noreturn]] void Fail(const std::string& file, const DataNode& at, const std::string& field,
                       const std::string& reason) {
  DataError::Where where;
  where.file = file;
  // An undefined node has no position to give, so line and column then keep their defaults.
  if (at.IsDefined()) {
    where.line = at.Mark().line + 1;
    where.column = at.Mark().column + 1;
  }
  where.field = field;
  throw DataError(where, reason);
}

Color ReadColor(const std::string& file, const DataNode& n) {
  if (n.IsScalar()) {
    if (auto c = Color::ParseHtml(n.Scalar())) return *c;
  } else if (n.IsSequence() && (n.size() == 3 || n.size() == 4)) {
    // Alpha starts at 1, so [0.2, 0.4, 0.6] gives an opaque colour while a fourth entry overwrites
    // it.
    float v[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < n.size(); ++i) {
      if (!n[i].IsScalar() || !n[i].AsFloat(v[i])) {
        Fail(file, n[i], "color", "expected a number from 0 to 1");
      }
      // Written so that nan fails it too.
      if (!(v[i] >= 0.0f && v[i] <= 1.0f)) Fail(file, n[i], "color", "colour components go from 0 to 1");
    }
    return {v[0], v[1], v[2], v[3]};
  }
  Fail(file, n, "color", "expected a colour such as \"#41EEFF\" or [r, g, b] / [r, g, b, a]");
}

// The match is exact and case-sensitive: "lit" is accepted, "Lit" ends in the error.
ShaderKind ReadShader(const std::string& file, const DataNode& n) {
  if (n.IsScalar()) {
    const std::string s(n.Scalar());
    if (s == "lit") return ShaderKind::Lit;
    if (s == "fading") return ShaderKind::Fading;
    if (s == "stretched") return ShaderKind::Stretched;
  }
  Fail(file, n, "shader", "expected one of lit, fading, stretched");
}

// Returns the path as written in the file, not the resolved one; resolving and reading here only
// serve to reject a bad path while the node's position is still known for the message.
std::string ReadTexture(const std::string& file, const DataNode& n) {
  if (n.IsNull()) return "";
  if (!n.IsScalar()) Fail(file, n, "texture", "expected \"checker\" or the path of an image under assets/");
  const std::string path(n.Scalar());
  if (path.empty() || path == Material::kCheckerTexture) return path;
  if (!AssetCache::IsSafeRelativePath(path)) {
    Fail(file, n, "texture", "texture paths are relative to the assets folder and may not contain '..'");
  }
  std::string shown = (std::filesystem::path(AssetCache::Root()) / path).generic_string();
  std::string full;
  std::string reason;
  if (!DataFile::Resolve(AssetCache::Root(), path, full, reason)) {
    Fail(file, n, "texture",
         reason == "no such file" ? "no image at '" + shown + "'" : "texture '" + shown + "' " + reason);
  }
  std::error_code ec;
  // With the error_code overload a file system failure yields false instead of throwing, so it too
  // is reported as a DataError at this node.
  if (!std::filesystem::is_regular_file(full, ec))
    Fail(file, n, "texture", "texture '" + shown + "' is not a regular file");
  // The picture's size from its header, before anything decodes it: a small
  // file may declare gigabytes of pixels.
  std::string bytes;
  if (!DataFile::Read(full, bytes, reason)) Fail(file, n, "texture", "texture '" + shown + "' " + reason);
  int w = 0, h = 0, channels = 0;
  // The limit is inclusive and holds for each side separately: a picture exactly kMaxTextureSize
  // wide passes, one pixel more in either direction fails.
  if (stbi_info_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), &w,
                            &h, &channels) &&
      (w > Material::kMaxTextureSize || h > Material::kMaxTextureSize)) {
    Fail(file, n, "texture",
         "texture '" + shown + "' is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; the most is " +
             std::to_string(Material::kMaxTextureSize) + " x " + std::to_string(Material::kMaxTextureSize));
  }
  return path;
}

void ReadFloats(const std::string& file, const DataNode& n, Material& m) {
  if (n.IsNull()) return;
  if (!n.IsMap()) Fail(file, n, "floats", "expected a map of names to numbers, such as {_Opaque: 1}");
  for (const auto& kv : n) {
    const std::string name(kv.first.Scalar());
    float value = 0;
    if (!kv.second.IsScalar() || !kv.second.AsFloat(value)) {
      Fail(file, kv.second, "floats", "'" + name + "' needs a number");
    }
    // AsFloat succeeding is not enough, since a float can also hold nan or infinity.
    if (!std::isfinite(value)) Fail(file, kv.second, "floats", "'" + name + "' needs a finite number");
    m.SetFloat(name, value);
  }
}

// Keys are handled in file order, so "floats" may come before "shader". The shader defaults
// therefore have to wait until the loop is done.
std::shared_ptr<Material> Build(const std::string& file, const DataNode& root) {
  auto m = std::make_shared<Material>();
  if (root.IsNull()) return m;  // an empty file is a plain white material
  if (!root.IsMap()) Fail(file, root, "", "expected a map with color, texture, shader and floats");
  for (const auto& kv : root) {
    const std::string key(kv.first.Scalar());
    if (key == "color") {
      m->color = ReadColor(file, kv.second);
    } else if (key == "texture") {
      m->texture = ReadTexture(file, kv.second);
    } else if (key == "shader") {
      m->shader = ReadShader(file, kv.second);
    } else if (key == "floats") {
      ReadFloats(file, kv.second, *m);
    } else {
      Fail(file, kv.first, key, "unknown key '" + key + "' (expected color, texture, shader, floats)");
    }
  }
  // A fading material starts opaque and a stretched one unstretched, so that a
  // file only has to name what differs.
  if (m->shader == ShaderKind::Fading && !m->HasFloat("_Opaque")) m->SetFloat("_Opaque", 1.0f);
  // HasFloat is asked because GetFloat gives 0 for a missing name as well: a file that sets
  // _ScaleU to 0 keeps its 0, and only an absent one becomes 1.
  if (m->shader == ShaderKind::Stretched && !m->HasFloat("_ScaleU")) m->SetFloat("_ScaleU", 1.0f);
  return m;
}

std::shared_ptr<Material> LoadFile(const std::string& relativePath, const std::string& fullPath) {
  (void)relativePath;
  std::string text;
  std::string reason;
  if (!DataFile::Read(fullPath, text, reason)) throw DataError({fullPath}, "cannot read the material file: " + reason);
  return Material::Parse(text, fullPath);
}

// The comma expression runs the registration and then yields true, which gives the static
// something to be initialised with.
[[maybe_unused]] const bool g_registered =
    (AssetCache::RegisterLoader<Material>("material", "materials", &LoadFile), true);

}  // namespace

// Uses find rather than operator[], so asking for an unset name gives 0 without adding it, and
// HasFloat stays false.
float Material::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(const std::string& name, float value) { floats_[name] = value; }

bool Material::HasFloat(const std::string& name) const { return floats_.count(name) != 0; }

// Fields are copied one by one into a new object, floats included, so later SetFloat calls on
// either do not affect the other. A field added to Material must be added here too.
std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>();
  copy->color = color;
  copy->texture = texture;
  copy->shader = shader;
  copy->floats_ = floats_;
  return copy;
}

// The file name only labels errors; texture paths are resolved against the assets root, not
// against this file's folder.
std::shared_ptr<Material> Material::Parse(const std::string& text, const std::string& file) {
  DataDocument doc = DataFile::ParseYaml(text, file);
  return Build(file, doc.root());
}

float MaterialPropertyBlock::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

}  // namespace cd
