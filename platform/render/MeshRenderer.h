#pragma once
// Draws a mesh with material slots. Shared materials are the assets; material()
// gives the renderer its own copy on first use, as mainstream engines do.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace cd {

class MeshRenderer : public Component {
  CD_COMPONENT(MeshRenderer)
 public:
  ~MeshRenderer() override;

  /// "box", "plane", "sphere", "capsule", "cylinder", or a mesh asset path.
  std::string mesh = "box";

  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  /// Slot 0 (nullptr when there are no slots).
  std::shared_ptr<Material> sharedMaterial() const;
  void setSharedMaterial(std::shared_ptr<Material> material);
  /// This renderer's own copy of slot 0, made on first use.
  Material* material();

  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }

  bool visible = true;

 protected:
  std::vector<std::shared_ptr<Material>> materials_;
  MaterialPropertyBlock block_;
};

/// A renderer of a rigged mesh: the same slots, drawn with its bones.
class SkinnedMeshRenderer : public MeshRenderer {
  CD_COMPONENT(SkinnedMeshRenderer)
};

}  // namespace cd
