/*
 * Fills a scene with fog settings, a tagged camera, solid shapes whose materials come from asset
 * files, and a particle system that is started at once. One helper makes each solid object and
 * returns its renderer, so that the caller can tag the object or attach float overrides. Positions
 * and sizes are constants or follow from loop counters, so each call lays the objects out alike.
 */
#include "platform/render/DemoScene.h"

#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"

namespace cd {
namespace {

MeshRenderer* Solid(Scene& scene, const std::string& name, const char* mesh, Vector3 at, Vector3 scale,
                    const char* material) {
  GameObject* go = scene.CreateObject(name);
  go->setLocalPosition(at);
  go->setLocalScale(scale);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  // The material is the shared asset, so changing it here would change other objects too;
  // differences between objects go into property blocks.
  r->setSharedMaterial(AssetCache::Load<Material>(material));
  return r;
}

}  // namespace

void BuildDemoScene(Scene& scene) {
  // Also the camera's background, so that what fades into the fog blends with what lies behind it.
  const Color fog = *Color::ParseHtml("#41EEFF");

  GameObject* settings = scene.CreateObject("RenderSettings");
  auto* rs = settings->AddComponent<RenderSettings>();
  rs->fogColor = fog;
  rs->fogStart = 25;
  rs->fogEnd = 140;
  rs->Awake();  // its values take effect now, not only when a scene file wakes it

  GameObject* eye = scene.CreateObject("Main Camera");
  eye->setTag("MainCamera");
  eye->setLocalPosition({0, 6, -10});
  eye->setLocalEulerAngles({18, 0, 0});
  auto* camera = eye->AddComponent<Camera>();
  camera->background = fog;
  camera->farClip = 300;

  Solid(scene, "Road", "box", {0, -0.5f, 100}, {8, 1, 240}, "materials/Ground.yaml")->gameObject()->setTag("Ground");
  for (int i = 0; i < 24; ++i) {
    float z = 5.0f + static_cast<float>(i) * 10.0f;
    // The heights run 4, 10, 16, 7, 13 and then repeat. The centre is at half the height minus 1,
    // so a block 10 high sits at y 4.
    float height = 4.0f + static_cast<float>((i * 7) % 5) * 3.0f;
    for (float side : {-1.0f, 1.0f}) {
      auto* block = Solid(scene, "Block " + std::to_string(i), "box", {side * 12.0f, height * 0.5f - 1.0f, z},
                          {8, height, 8}, "materials/City.yaml");
      block->gameObject()->setTag("City");
    }
  }
  for (int i = 0; i < 4; ++i) {
    // Obstacles alternate between x -2 and 2, at z 8, 14, 20 and 26.
    float x = static_cast<float>(i % 2 == 0 ? -2 : 2);
    Solid(scene, "Obstacle " + std::to_string(i), "box", {x, 0.5f, 8.0f + static_cast<float>(i) * 6.0f}, {1.5f, 1, 1},
          "materials/Red.yaml");
  }
  Solid(scene, "Ball", "sphere", {-3, 0.75f, 4}, {1.5f, 1.5f, 1.5f}, "materials/Default.yaml");
  Solid(scene, "Runner", "capsule", {0, 1, 2}, {0.8f, 1, 0.8f}, "materials/Red.yaml");
  Solid(scene, "Pillar", "cylinder", {3, 1, 4}, {1, 1, 1}, "materials/Default.yaml");

  // A wall stretched along z; its checker cells stay square through _ScaleU.
  MeshRenderer* wall = Solid(scene, "Stretched wall", "box", {3.5f, 1.5f, 20}, {0.5f, 3, 8}, "materials/Wall.yaml");
  MaterialPropertyBlock stretch;
  // The wall is 8 long and 3 high, hence about 2.67; resizing the wall means changing this as
  // well.
  stretch.SetFloat("_ScaleU", 8.0f / 3.0f);
  wall->SetPropertyBlock(stretch);

  MeshRenderer* fading = Solid(scene, "Fading wall", "box", {-1, 1.5f, 14}, {4, 3, 0.4f}, "materials/WallFade.yaml");
  MaterialPropertyBlock half;
  // Overrides the float for this renderer alone; the material asset keeps its own value.
  half.SetFloat("_Opaque", 0.45f);
  fading->SetPropertyBlock(half);

  GameObject* confetti = scene.CreateObject("Confetti");
  confetti->setLocalPosition({0, 1, 10});
  auto* ps = confetti->AddComponent<ParticleSystem>();
  ps->burstCount = 120;
  ps->emissionRate = 60;
  ps->speed = 7;
  ps->speedJitter = 0.5f;
  ps->spread = 35;
  ps->gravity = 0.6f;
  ps->lifetime = 2.5f;
  ps->size = 0.25f;
  ps->palette = {*Color::ParseHtml("#FF4E6A"), *Color::ParseHtml("#FFD23F"), *Color::ParseHtml("#3BCEAC"),
                 *Color::ParseHtml("#7B5CFF")};
  ps->endColor = Color(1, 1, 1, 0.2f);
  // Comes last so that the settings above are in place when it starts.
  ps->Play();
}

}  // namespace cd
