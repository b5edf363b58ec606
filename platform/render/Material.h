#pragma once
// Materials: an asset file (assets/materials/*.yaml) with a colour, an optional
// texture and a shader kind. The asset is the shared material: changing it
// changes it for every renderer that uses it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/math/Color.h"

namespace cd {

enum class ShaderKind {
  Lit,        // plain lit colour (and texture)
  Fading,     // float "_Opaque": 1 opaque .. 0 gone
  Stretched,  // float "_ScaleU": the texture's U scale
};

/// A float property's name made into a small number once, so that what sets
/// or reads one every frame compares numbers, not strings. A name gives the
/// same id everywhere in the process; material files and the console keep
/// naming properties by their text.
class MaterialPropertyId {
 public:
  static MaterialPropertyId Of(std::string_view name);
  bool operator==(MaterialPropertyId other) const { return index_ == other.index_; }

 private:
  explicit MaterialPropertyId(std::uint32_t index) : index_(index) {}
  std::uint32_t index_;
};

/// The floats of a material or a property block: a handful, looked up by id.
class MaterialFloats {
 public:
  void Set(MaterialPropertyId id, float value);
  /// nullptr when there is no such float.
  const float* Find(MaterialPropertyId id) const;
  bool empty() const { return values_.empty(); }
  void Clear() { values_.clear(); }

 private:
  std::vector<std::pair<MaterialPropertyId, float>> values_;
};

class Material : public Asset {
 public:
  Color color = Color::white();
  std::string texture;  // path under assets/, or "" for none
  ShaderKind shader = ShaderKind::Lit;

  /// 0 when the material has no such float.
  float GetFloat(MaterialPropertyId id) const;
  void SetFloat(MaterialPropertyId id, float value) { floats_.Set(id, value); }
  bool HasFloat(MaterialPropertyId id) const { return floats_.Find(id) != nullptr; }
  float GetFloat(std::string_view name) const { return GetFloat(MaterialPropertyId::Of(name)); }
  void SetFloat(std::string_view name, float value) { SetFloat(MaterialPropertyId::Of(name), value); }
  bool HasFloat(std::string_view name) const { return HasFloat(MaterialPropertyId::Of(name)); }
  const MaterialFloats& floats() const { return floats_; }

  /// A per-renderer copy with the same values.
  std::shared_ptr<Material> Clone() const;

  /// Builds a material from the text of a material file. `file` is used in
  /// messages. Throws DataError (FILE:LINE:COLUMN: field 'x': reason).
  static std::shared_ptr<Material> Parse(const std::string& text, const std::string& file);
  /// The texture name that is drawn with a generated checker pattern instead
  /// of a file.
  static constexpr const char* kCheckerTexture = "checker";
  /// The widest and tallest image a texture may be (a material naming a
  /// larger one is refused; so is drawing with one).
  static constexpr int kMaxTextureSize = 4096;

 private:
  MaterialFloats floats_;
};

/// Float overrides of one renderer, applied on top of its materials without
/// copying them.
class MaterialPropertyBlock {
 public:
  void SetFloat(MaterialPropertyId id, float value) { floats_.Set(id, value); }
  /// 0 when the block has no such float.
  float GetFloat(MaterialPropertyId id) const;
  bool HasFloat(MaterialPropertyId id) const { return floats_.Find(id) != nullptr; }
  void SetFloat(std::string_view name, float value) { SetFloat(MaterialPropertyId::Of(name), value); }
  float GetFloat(std::string_view name) const { return GetFloat(MaterialPropertyId::Of(name)); }
  bool HasFloat(std::string_view name) const { return HasFloat(MaterialPropertyId::Of(name)); }
  bool empty() const { return floats_.empty(); }
  void Clear() { floats_.Clear(); }
  const MaterialFloats& floats() const { return floats_; }

 private:
  MaterialFloats floats_;
};

}  // namespace cd
