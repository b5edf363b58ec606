/*
 * Builds one ring of inactive effect copies per tag and then serves each ring in turn. Awake
 * publishes the pooler through Instance, Start turns the scene's pools into poolDictionary, and
 * SpawnFromPool only looks up there, so a request before Start finds no ring and gets nullptr. The
 * FieldTraits specialization is what reads, copies and prints a Pool as a component field.
 */
#include "track/ObjectPooler.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Fields.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/render/ParticleSystem.h"

cd::InstanceRef<ObjectPooler> ObjectPooler::Instance;

namespace cd {
template <>
struct FieldTraits<Pool> {
  static const char* Name() { return "pool"; }
  static void Read(const DataNode& n, Pool& v, FieldReader& r) {
    fields::ReadRecord(n, r,
                       {{"tag", [&](const DataNode& e) { FieldTraits<std::string>::Read(e, v.tag, r); }},
                        {"prefab", [&](const DataNode& e) { FieldTraits<Ref<GameObject>>::Read(e, v.prefab, r); }},
                        {"size", [&](const DataNode& e) { FieldTraits<int>::Read(e, v.size, r); }}});
  }
  static void Copy(Pool& d, const Pool& s, const CloneMap& map) {
    d.tag = s.tag;
    FieldTraits<Ref<GameObject>>::Copy(d.prefab, s.prefab, map);
    d.size = s.size;
  }
  static std::string Show(const Pool& v) {
    std::string out = "{";
    out.append(v.tag)
        .append(" x")
        .append(std::to_string(v.size))
        .append(" of ")
        .append(fields::ShowObject(v.prefab.get()));
    return out.append("}");
  }
};
}  // namespace cd

CD_REGISTER_COMPONENT(ObjectPooler)

void ObjectPooler::Describe(cd::TypeBuilder<ObjectPooler>& t) { t.Field("pools", &ObjectPooler::pools); }

void ObjectPooler::Awake() { Instance = cd::Ref<ObjectPooler>(this); }

void ObjectPooler::Start() {
  poolDictionary.clear();
  for (const Pool& pool : pools) BuildPool(pool);
}

void ObjectPooler::BuildPool(const Pool& pool) {
  // Two pools under one tag would make one of them unreachable: the first
  // one keeps the tag and the second makes no instances.
  if (poolDictionary.count(pool.tag)) {
    cd::Log::Warning(describe() + ": a second pool tagged '" + pool.tag + "' is left out");
    return;
  }
  // The entry is made before the checks below, so a pool with size 0 or an unusable template still
  // claims its tag: its ring stays empty, and a later pool with the same tag is refused.
  Ring& ring = poolDictionary[pool.tag];
  if (pool.size <= 0) return;
  const cd::GameObject* prefab = pool.prefab.get();
  if (!prefab || !prefab->GetComponent<cd::ParticleSystem>()) {
    cd::Log::Error(describe() + ": pool '" + pool.tag + "' needs a template with a particle system; it stays empty");
    return;
  }
  ring.instances.reserve(static_cast<std::size_t>(pool.size));
  for (int i = 0; i < pool.size; ++i) {
    cd::GameObject* copy = cd::Instantiate(*prefab);
    copy->SetActive(false);
    ring.instances.emplace_back(copy->GetComponent<cd::ParticleSystem>());
  }
}

cd::ParticleSystem* ObjectPooler::SpawnFromPool(std::string_view tag) {
  auto found = poolDictionary.find(tag);
  if (found == poolDictionary.end() || found->second.instances.empty()) return nullptr;
  Ring& ring = found->second;
  cd::ParticleSystem* effect = ring.instances[ring.next].get();
  // Advances before the null check, so a destroyed instance costs one request per round and
  // doesn't block the ring. With three instances next runs 0, 1, 2, 0; the empty test above keeps
  // the divisor from being zero.
  ring.next = (ring.next + 1) % ring.instances.size();
  // An instance destroyed by someone else leaves a hole in the round.
  if (!effect) return nullptr;
  // When requests outrun the ring, this instance may still be playing its previous effect; Clear
  // drops those particles before Play starts it afresh.
  effect->gameObject()->SetActive(true);
  effect->Clear();
  effect->Play();
  return effect;
}

int ObjectPooler::PoolSize(std::string_view tag) const {
  auto found = poolDictionary.find(tag);
  return found == poolDictionary.end() ? 0 : static_cast<int>(found->second.instances.size());
}
