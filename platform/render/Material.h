#pragma once
// Materials: an asset file (assets/materials/*.yaml) with a colour, an optional
// texture and a shader kind. The asset is the shared material: changing it
// changes it for every renderer that uses it.

#include <map>
#include <memory>
#include <string>

#include "platform/core/Asset.h"
#include "platform/math/Color.h"

namespace cd {

enum class ShaderKind {
  Lit,        // plain lit colour (and texture)
  Fading,     // float "_Opaque": 1 opaque .. 0 gone
  Stretched,  // float "_ScaleU": the texture's U scale
};

class Material : public Asset {
 public:
  Color color = Color::white();
  std::string texture;  // path under assets/, or "" for none
  ShaderKind shader = ShaderKind::Lit;

  /// 0 when the material has no such float.
  float GetFloat(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  bool HasFloat(const std::string& name) const;
  const std::map<std::string, float>& floats() const { return floats_; }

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
  std::map<std::string, float> floats_;
};

/// Float overrides of one renderer, applied on top of its materials without
/// copying them.
class MaterialPropertyBlock {
 public:
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  /// 0 when the block has no such float.
  float GetFloat(const std::string& name) const;
  bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
  bool empty() const { return floats_.empty(); }
  void Clear() { floats_.clear(); }
  const std::map<std::string, float>& floats() const { return floats_; }

 private:
  std::map<std::string, float> floats_;
};

}  // namespace cd
