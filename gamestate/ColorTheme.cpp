/*
 * Repaints the active scene for one theme. Apply takes three materials from GameAssets, stores the
 * theme number in GameManager, sets camera and fog, gathers tagged objects into the caller's
 * arrays, then recolours city, roads and markers. Renderers get other materials in their slots;
 * the materials themselves are not edited. Both instances and an active scene must exist.
 */
#include "gamestate/ColorTheme.h"

#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "gamestate/Markers.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/math/Color.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace ColorTheme {
namespace {

using MaterialRef = std::shared_ptr<cd::Material>;

// Roads take mat themselves and roadmat on their first child; citymat is for city blocks alone.
struct Palette {
  MaterialRef mat;
  MaterialRef roadmat;
  MaterialRef citymat;
};

Palette PaletteOf(int theme, const GameAssets& r) {
  switch (theme) {
    case 2: return {r.Mat2(), r.Roadmat2(), r.Citymat2()};
    case 3: return {r.Mat3(), r.Roadmat3(), r.Citymat3()};
    default: return {r.Mat1(), r.Roadmat1(), r.Citymat1()};
  }
}

// Replaces the first slot, keeping any others (what assigning "the material" does).
void SetFirstMaterial(cd::MeshRenderer& renderer, const MaterialRef& material) {
  std::vector<MaterialRef> slots = renderer.sharedMaterials();
  // Slots {A, B} become {material, B}; a renderer without slots gains one.
  if (slots.empty()) {
    slots.push_back(material);
  } else {
    slots[0] = material;
  }
  renderer.setSharedMaterials(std::move(slots));
}

// Inactive objects are not collected, so they keep the materials they had.
std::vector<cd::Ref<cd::GameObject>> ActiveWithTag(cd::Scene& scene, const char* tag) {
  std::vector<cd::Ref<cd::GameObject>> out;
  for (cd::GameObject* go : scene.FindActiveWithTag(tag)) out.emplace_back(go);
  return out;
}

// Themes 1 to 3 leave one of these objects on. Any other number would turn all three off, although
// palette and fog fall back to theme 1.
void ShowThemeCamera(int theme, const GameAssets& r) {
  r.MainCamera()->SetActive(theme == 1);
  r.MainCameraCol2()->SetActive(theme == 2);
  r.MainCameraCol3()->SetActive(theme == 3);
}

void RecolourCity(const std::vector<cd::Ref<cd::GameObject>>& city, const Palette& p) {
  for (const auto& block : city) {
    if (auto* renderer = block->GetComponent<cd::MeshRenderer>()) SetFirstMaterial(*renderer, p.citymat);
  }
}

void RecolourRoads(const std::vector<cd::Ref<cd::GameObject>>& roads, const Palette& p) {
  for (const auto& road : roads) {
    auto* renderer = road->GetComponent<cd::MeshRenderer>();
    // A road without its own renderer is skipped along with its child.
    if (!renderer) continue;
    SetFirstMaterial(*renderer, p.mat);
    if (road->childCount() == 0) continue;
    if (auto* detail = road->child(0)->GetComponent<cd::MeshRenderer>()) SetFirstMaterial(*detail, p.roadmat);
  }
}

void RecolourMarkers(cd::Scene& scene, const Palette& p) {
  // Bends take the two materials in the opposite order from thresholds and finish meshes.
  for (Bend* bend : scene.FindAll<Bend>()) {
    // Here and below the full slot list is replaced, so the order decides which part of the mesh
    // gets which material.
    if (auto* renderer = bend->GetComponent<cd::MeshRenderer>()) renderer->setSharedMaterials({p.roadmat, p.mat});
  }
  for (Threshold* threshold : scene.FindAll<Threshold>()) {
    if (auto* skinned = threshold->gameObject()->GetComponentInChildren<cd::SkinnedMeshRenderer>()) {
      skinned->setSharedMaterials({p.mat, p.roadmat});
    }
  }
  for (FinishMesh* finish : scene.FindAll<FinishMesh>()) {
    if (auto* renderer = finish->GetComponent<cd::MeshRenderer>()) renderer->setSharedMaterials({p.mat, p.roadmat});
  }
}

}  // namespace

const char* FogHtml(int theme) {
  switch (theme) {
    case 2: return "#FDB2C3";
    case 3: return "#B860FD";
    default: return "#41EEFF";
  }
}

void Apply(int theme, std::vector<cd::Ref<cd::GameObject>>& roads, std::vector<cd::Ref<cd::GameObject>>& city) {
  GameAssets& registry = *GameAssets::Instance;
  cd::Scene& scene = *cd::Scenes::Active();
  Palette palette = PaletteOf(theme, registry);
  // Buttons::Start reads this number to bring the theme back in the next level scene.
  GameManager::Instance->setCamNumber(theme);
  ShowThemeCamera(theme, registry);
  // The parsed colour is dereferenced unchecked, so FogHtml must return only strings that parse.
  cd::RenderSettings::SetFogColor(*cd::Color::ParseHtml(FogHtml(theme)));
  // Both arrays are refilled before the recolouring that reads them. Theme 1 recolours the roads
  // already in the array, so an empty array means no road changes.
  if (theme != 1) roads = ActiveWithTag(scene, "Ground");
  city = ActiveWithTag(scene, "City");
  RecolourCity(city, palette);
  RecolourRoads(roads, palette);
  RecolourMarkers(scene, palette);
}

}  // namespace ColorTheme
