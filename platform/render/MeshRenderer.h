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
  MeshRenderer();
  ~MeshRenderer() override;

  /// A generated primitive: "box", "plane", "sphere", "capsule", "cylinder"
  /// (sizes in docs/rendering.md); another name draws nothing and is warned
  /// about once when the renderer wakes.
  std::string mesh = "box";

  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  /// Slot 0 (nullptr when there are no slots).
  std::shared_ptr<Material> sharedMaterial() const;
  void setSharedMaterial(std::shared_ptr<Material> material);
  /// This renderer's own copy of slot 0, made on first use and put in slot 0;
  /// the asset it came from is left as it was. A renderer without slots gets
  /// a white one. Setting the shared material afterwards drops the copy.
  Material* material();

  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }

  bool visible = true;

  /// Every live renderer (any scene, active or not), in no set order; the
  /// renderer walks this instead of searching the scenes each frame.
  static const std::vector<MeshRenderer*>& All();

  void Awake() override;

 protected:
  std::vector<std::shared_ptr<Material>> materials_;
  MaterialPropertyBlock block_;

 private:
  std::shared_ptr<Material> instance_;  // the copy material() made, while it is in slot 0
  std::size_t registryIndex_ = 0;
};

/// A renderer of a rigged mesh: the same slots, drawn with its bones.
class SkinnedMeshRenderer : public MeshRenderer {
  CD_COMPONENT(SkinnedMeshRenderer)
};

}  // namespace cd
