#pragma once
// The scene's pools of particle effects (water splashes). Every instance is
// made once, when the scene starts; SpawnFromPool hands them out round-robin,
// so wading makes no objects and allocates nothing: a splash is an existing
// effect moved and restarted.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineLocal.h"

namespace cd {
class ParticleSystem;
}

/// One pool of the scene data: its key, the template it copies (which must
/// carry a particle system) and how many copies it makes.
struct Pool {
  std::string tag;
  cd::Ref<cd::GameObject> prefab;
  int size = 0;
};

class ObjectPooler : public cd::Component {
  CD_COMPONENT(ObjectPooler)
 public:
  /// The pooler of the scene loaded last (empty once its scene is gone).
  static cd::InstanceRef<ObjectPooler> Instance;

  std::vector<Pool> pools;

  void Awake() override;
  void Start() override;

  /// The instance of the pool `tag` handed out longest ago (or never),
  /// activated, cleared and playing; it stays in the pool. nullptr when no
  /// pool has that tag, the pool is empty, or the pools are not built yet.
  cd::ParticleSystem* SpawnFromPool(std::string_view tag);

  /// Instances of the pool `tag` (0 when there is none).
  int PoolSize(std::string_view tag) const;

 private:
  // A first-in first-out queue that always holds all its instances: taking
  // the front and putting it at the back is moving `next` on by one.
  struct Ring {
    std::vector<cd::Ref<cd::ParticleSystem>> instances;
    std::size_t next = 0;
  };
  void BuildPool(const Pool& pool);

  std::map<std::string, Ring, std::less<>> poolDictionary;
};
