/*
 * Keeps a list of the live mesh renderers and manages the material slots of each. Constructor and
 * destructor enter and leave the list, which All() hands to RenderSystem to walk on each frame.
 * material() puts a private copy in slot 0 and remembers it in instance_; both setters forget that
 * copy, so the next material() call starts again from what slot 0 then holds.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/ComponentType.h"
#include "platform/core/EngineLocal.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"

namespace cd {
namespace {

std::vector<MeshRenderer*>& registry() {
  struct Live {
    std::vector<MeshRenderer*> all;
  };
  return EngineLocal<Live>().all;
}

}  // namespace

CD_REGISTER_COMPONENT(MeshRenderer)
CD_REGISTER_COMPONENT(SkinnedMeshRenderer)

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh)
      .Field("materials", &MeshRenderer::materials_)
      .Field("visible", &MeshRenderer::visible);
}

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
  t.Field("mesh", &SkinnedMeshRenderer::mesh)
      .Field("materials", &SkinnedMeshRenderer::materials_)
      .Field("visible", &SkinnedMeshRenderer::visible);
}

MeshRenderer::MeshRenderer() {
  // Read before the push, so it is the place the renderer is about to take: 0 for the first one.
  registryIndex_ = registry().size();
  registry().push_back(this);
}

MeshRenderer::~MeshRenderer() {
  auto& all = registry();
  // Swap-remove: the renderer's index is kept so leaving costs nothing.
  MeshRenderer* last = all.back();
  // With A, B, C in the list, destroying A leaves C, B and gives C index 0. A renderer that is
  // itself last is written over itself and popped, so it needs no special case.
  all[registryIndex_] = last;
  last->registryIndex_ = registryIndex_;
  all.pop_back();
}

const std::vector<MeshRenderer*>& MeshRenderer::All() { return registry(); }

void MeshRenderer::Awake() {
  if (!Meshes::IsPrimitive(mesh)) {
    Log::Warning(describe() + ": unknown mesh '" + mesh + "' (expected one of " + Meshes::PrimitiveNames() +
                 "); it is not drawn");
  }
}

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  instance_.reset();
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
  } else {
    materials_[0] = std::move(material);
  }
  instance_.reset();
}

Material* MeshRenderer::material() {
  if (instance_ && !materials_.empty() && materials_[0] == instance_) return instance_.get();
  // A null slot 0 is treated like a missing one: both get a default Material rather than a clone.
  instance_ = materials_.empty() || !materials_[0] ? std::make_shared<Material>() : materials_[0]->Clone();
  if (materials_.empty()) {
    materials_.push_back(instance_);
  } else {
    materials_[0] = instance_;
  }
  return instance_.get();
}

}  // namespace cd
