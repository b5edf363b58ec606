/*
 * Turns YAML scene and prefab files into game objects. A file is read and parsed, then a FileBuild
 * walks its nodes, creates objects and components in the scene and reads their fields; references
 * wait in a queue until the file's ids are known. Faults go into one shared error list, so a
 * single load can report many, and a scene is handed out only when that list is empty. A prefab
 * placed in a file gets a nested FileBuild in the same scene, while a prefab named by a reference
 * is built into the template scene and kept by path. The stacks, the depth count and the template
 * store belong to the running engine and are shared by nested builds.
 */
#include "platform/core/SceneLoader.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/ComponentType.h"
#include "platform/core/DataFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"

namespace cd {
namespace {

// The transparent comparison lets a string_view key be looked up without making a string. A key
// outside this set is reported by CheckKeys.
const std::set<std::string, std::less<>> kObjectKeys = {
    "id", "name", "tag", "active", "position", "rotation", "scale", "components", "children", "prefab", "overrides"};
// There is no id, children, prefab or overrides here: an override changes an object that the
// prefab already has.
const std::set<std::string, std::less<>> kOverrideKeys = {"path",     "name",     "tag",   "active",
                                                          "position", "rotation", "scale", "components"};
// The loader handles these itself. Any other key of a component map is looked up as a field of its
// type.
const std::set<std::string, std::less<>> kComponentKeys = {"type", "id", "enabled"};

// Paths of the prefabs being built, innermost last, to catch a prefab that
// contains itself.
std::vector<std::string>& prefabStack() {
  // EngineLocal is asked for by type, so a struct of its own keeps this list apart from the
  // equally shaped one for templates.
  struct PrefabStack {
    std::vector<std::string> paths;
  };
  return EngineLocal<PrefabStack>().paths;
}

// Prefab templates being built, innermost last (see SceneLoader::Template).
std::vector<std::string>& templatesInProgress() {
  struct TemplateStack {
    std::vector<std::string> paths;
  };
  return EngineLocal<TemplateStack>().paths;
}

// How deep prefabs may nest through each other, and objects through their
// children (counted across prefab instances and templates). Real data stays
// in single figures; the limits keep hostile data from overflowing the stack.
constexpr std::size_t kMaxPrefabDepth = 32;
constexpr int kMaxObjectDepth = 256;

// Objects being built right now, across every FileBuild on the stack.
int& objectDepth() {
  struct Depth {
    int objects = 0;
  };
  return EngineLocal<Depth>().objects;
}

// Counts one level of object nesting for as long as it lives.
class NestingLevel {
 public:
  // Paired with the destructor, so each early return of BuildObject gives its level back.
  NestingLevel() { ++objectDepth(); }
  ~NestingLevel() { --objectDepth(); }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
};

// Messages name the file where it really is, under the assets folder the
// game was given.
std::string ShownFile(const std::string& relativePath) {
  return (std::filesystem::path(AssetCache::Root()) / relativePath).generic_string();
}

// "prefabs/A.yaml -> prefabs/B.yaml -> ..." of the prefabs being built, then `last`.
std::string PrefabChain(const std::vector<std::string>& stack, const std::string& last) {
  std::string chain;
  for (const auto& p : stack) chain += p + " -> ";
  return chain + last;
}

// The same for a chain too deep to show whole: its two ends.
std::string DeepPrefabChain(const std::vector<std::string>& stack, const std::string& last) {
  // The stack must not be empty, as both ends are read; callers come here only with
  // kMaxPrefabDepth paths on it.
  return stack.front() + " -> ... -> " + stack.back() + " -> " + last;
}

// Reads and parses a scene or prefab file under the assets folder; a file
// that cannot be read leaves `reason` set and the errors alone, a file that
// does not parse adds its error.
bool ReadDocument(const std::string& relativePath, DataDocument& doc, std::string& reason,
                  std::vector<DataError>& errors) {
  std::string text;
  if (!DataFile::ReadUnder(AssetCache::Root(), relativePath, text, reason)) return false;
  try {
    doc = DataFile::ParseYaml(text, ShownFile(relativePath));
  } catch (const DataError& e) {
    errors.push_back(e);
    return false;
  }
  return true;
}

// One file being built into a scene. Prefab instances get a FileBuild of
// their own (ids are file-local), building into the same scene.
class FileBuild final : public FieldReader {
 public:
  // Keeps references to the scene and the error list, so both must outlive the build.
  FileBuild(std::string file, Scene& scene, std::vector<DataError>& errors)
      : file_(std::move(file)), scene_(scene), errors_(errors) {}

  /// Builds every object of the document; returns the roots.
  std::vector<GameObject*> Build(const DataNode& root, bool singleRoot) {
    // Returns only the roots that could be built. After a fault in one object the others are still
    // built, so that their faults are reported in the same run; callers must look at the errors,
    // not at the result alone.
    std::vector<GameObject*> roots;
    if (!root.IsMap()) {
      Error(root, root.IsNull() ? "the file is empty (expected 'objects:')" : "expected a map with 'objects:'");
      return roots;
    }
    // A 'scene' key is accepted but its value is not read here.
    std::map<std::string, int> seen;  // key -> line
    for (const auto& kv : root) {
      std::string_view key = kv.first.Scalar();
      if (key != "objects" && key != "scene") {
        Error(kv.first, "unknown key '" + std::string(key) + "' (expected 'objects')");
      } else {
        CheckNotRepeated(seen, kv.first);
      }
    }
    DataNode objects = root["objects"];
    if (!objects || !objects.IsSequence()) {
      Error(root, "expected 'objects:' with a list of objects");
      return roots;
    }
    // A prefab stands for one object, since an instance or a template hands back a single root.
    if (singleRoot && objects.size() != 1) {
      Error(objects, "a prefab has exactly one root object, not " + std::to_string(objects.size()));
      return roots;
    }
    for (const DataNode& n : objects) {
      if (GameObject* go = BuildObject(n, nullptr)) roots.push_back(go);
    }
    // Only now, with the whole file built, can a reference name an object that comes later in it.
    // A nested prefab has already settled its own references by the time its instance is returned.
    ResolveAll();
    return roots;
  }

  // Pointers into the scene, which owns the objects. The outer build copies this map to resolve
  // "INSTANCE/ID" references.
  const std::map<int, Object*>& ids() const { return ids_; }

  // --- FieldReader --------------------------------------------------------

  void Fail(const DataNode& at, const std::string& reason) override { Error(at, reason); }

  // Queues the assignment. After an error `assign` is not called, so the target keeps the value it
  // had; null in the data does call it, with nullptr. The id of a component stands for the object
  // it sits on.
  void ObjectRef(const DataNode& node, std::function<void(GameObject*)> assign) override {
    Defer(node, [this, node, assign = std::move(assign)] {
      Object* o = Lookup(node);
      if (!o) return;
      // Must come before the casts: the marker is no real Object, and a dynamic_cast on it would
      // be undefined.
      if (o == Missing()) {
        assign(nullptr);
        return;
      }
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        assign(go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        assign(c->gameObject());
      }
    });
  }

  // Like ObjectRef, but `pick` turns the object or component found into the wanted component. A
  // null from `pick` means the reference is of the wrong kind, and the message then says what it
  // does name.
  void ComponentRef(const DataNode& node, const std::string& kindName, std::function<Component*(Object*)> pick,
                    std::function<void(Component*)> assign) override {
    Defer(node, [this, node, kindName, pick = std::move(pick), assign = std::move(assign)] {
      Object* o = Lookup(node);
      if (!o) return;
      if (o == Missing()) {
        assign(nullptr);
        return;
      }
      Component* c = pick(o);
      if (!c) {
        // A component's own name is empty: name the object it sits on.
        if (auto* other = dynamic_cast<Component*>(o)) {
          const GameObject* owner = other->gameObject();
          Error(node, "the reference is a " + other->typeName() + " of object '" + (owner ? owner->name() : "") +
                          "', not a " + kindName);
        } else {
          Error(node, "object '" + o->name() + "' has no " + kindName);
        }
        return;
      }
      assign(c);
    });
  }

  // Loads at once, as an asset needs no id from this file. Null in the data gives no asset and no
  // error.
  std::shared_ptr<Asset> AssetPath(const DataNode& node, std::type_index kind) override {
    if (node.IsNull()) return nullptr;
    if (!node.IsScalar()) {
      Error(node, "expected the path of a " + AssetCache::KindName(kind) + " asset");
      return nullptr;
    }
    try {
      return AssetCache::Load(kind, std::string(node.Scalar()));
    } catch (const DataError& e) {
      // An error with a line already points into a file, so it is kept as it is. One without a
      // line is reported at the place that names the asset.
      if (e.where().line > 0) {
        errors_.push_back(e);  // the asset's own file is at fault
      } else {
        Error(node, "asset '" + std::string(node.Scalar()) + "': " + e.reason());
      }
      return nullptr;
    }
  }

 private:
  // Where in the data the build stands. Error copies it into each message, so it has to be kept up
  // to date as objects, components and fields are entered and left.
  struct Context {
    std::string object;
    std::string component;
    std::string field;
  };

  // Holds a copy of the context from when the reference was read; by the time it is resolved,
  // context_ describes whatever was built last.
  struct Pending {
    Context context;
    std::function<void()> resolve;
  };

  // Only its address is used. It must never be dereferenced, so code that calls Lookup tests for
  // it first.
  static Object* Missing() {
    // A distinct marker for "empty on purpose" (null in the data).
    static char marker;
    return reinterpret_cast<Object*>(&marker);
  }

  void Error(const DataNode& at, const std::string& reason) {
    // Only the document of an empty file has no position: its errors are the file's, at its start.
    DataMark m = at.Mark();
    DataError::Where w{file_,           m.line >= 0 ? m.line + 1 : 1, m.column >= 0 ? m.column + 1 : 1,
                       context_.object, context_.component,           context_.field};
    errors_.emplace_back(std::move(w), reason);
  }

  void Defer(const DataNode& node, std::function<void()> resolve) {
    (void)node;
    pending_.push_back({context_, std::move(resolve)});
  }

  void ResolveAll() {
    Context saved = context_;
    // A resolve must not queue more work on this build, since growing pending_ would invalidate
    // the loop. Building a template from here is fine: it has a FileBuild, and so a queue, of its
    // own.
    for (Pending& p : pending_) {
      context_ = p.context;
      p.resolve();
    }
    pending_.clear();
    context_ = saved;
  }

  // The object an id names; Missing() for null; nullptr after an error.
  Object* Lookup(const DataNode& node) {
    if (node.IsNull()) return Missing();
    if (node.IsMap()) {
      DataNode prefab = node["prefab"];
      // Exactly one key is allowed, so a whole object cannot be written where a reference is
      // expected.
      if (node.size() != 1 || !prefab || !prefab.IsScalar()) {
        Error(node, "expected an id, \"INSTANCE/ID\" or {prefab: PATH}");
        return nullptr;
      }
      try {
        // May build the template right here, in the template scene, while this file is still being
        // resolved.
        return SceneLoader::Template(std::string(prefab.Scalar()));
      } catch (const DataError& e) {
        if (e.where().line > 0) {
          errors_.push_back(e);
        } else {
          Error(prefab, e.reason());
        }
        return nullptr;
      }
    }
    if (!node.IsScalar()) {
      Error(node, "expected an id, \"INSTANCE/ID\" or {prefab: PATH}");
      return nullptr;
    }
    const std::string text(node.Scalar());
    std::size_t slash = text.find('/');
    int id;
    // A plain number is an id of this file; with a slash, the first number is an instance's id
    // here and the second an id in its prefab's file. For "12/3" the slash is at 2, giving
    // instance 12 and id 3.
    if (slash == std::string::npos) {
      if (!node.AsInt(id)) {
        Error(node, "expected an id, got '" + text + "'");
        return nullptr;
      }
      auto it = ids_.find(id);
      if (it == ids_.end()) {
        Error(node, "reference to missing id " + text);
        return nullptr;
      }
      return it->second;
    }
    int instance;
    // std::stoi throws for text that does not start with a number and for one too large for an
    // int; both end in the same message.
    try {
      instance = std::stoi(text.substr(0, slash));
      id = std::stoi(text.substr(slash + 1));
    } catch (const std::exception&) {
      Error(node, "expected \"INSTANCE/ID\", got '" + text + "'");
      return nullptr;
    }
    auto inst = instances_.find(instance);
    if (inst == instances_.end()) {
      Error(node, "reference to missing prefab instance " + std::to_string(instance));
      return nullptr;
    }
    auto it = inst->second.find(id);
    if (it == inst->second.end()) {
      Error(node, "prefab instance " + std::to_string(instance) + " has no id " + std::to_string(id));
      return nullptr;
    }
    return it->second;
  }

  // Objects and components share one set of numbers. On a repeat the first owner keeps the id,
  // because emplace does not overwrite, and the message gives its line.
  void RememberId(const DataNode& idNode, Object* object) {
    int id;
    if (!idNode.IsScalar() || !idNode.AsInt(id)) {
      Error(idNode, "expected a whole-number id");
      return;
    }
    auto [it, inserted] = ids_.emplace(id, object);
    if (!inserted) {
      Error(idNode, "id " + std::to_string(id) + " is used twice (first at line " + std::to_string(idLines_[id]) + ")");
      return;
    }
    idLines_[id] = idNode.Mark().line + 1;
  }

  // Reports unknown and repeated keys but removes nothing; the build goes on, and the recorded
  // error is what keeps the result from being used.
  void CheckKeys(const DataNode& n, const std::set<std::string, std::less<>>& allowed, const char* what) {
    std::map<std::string, int> seen;  // key -> line
    for (const auto& kv : n) {
      std::string_view key = kv.first.Scalar();
      if (!allowed.count(key)) {
        Error(kv.first, std::string("unknown ") + what + " key '" + std::string(key) + "'");
        continue;
      }
      CheckNotRepeated(seen, kv.first);
    }
  }

  // The parser keeps both values of a repeated key and lookups see only the
  // first: the second would be dropped without a word. `seen`: key -> line.
  void CheckNotRepeated(std::map<std::string, int>& seen, const DataNode& key) {
    auto [it, first] = seen.emplace(key.Scalar(), key.Mark().line + 1);
    if (!first)
      Error(key, "'" + std::string(key.Scalar()) + "' is set twice (first at line " + std::to_string(it->second) + ")");
  }

  // Serves both plain objects and overrides. A key that is absent, or whose value cannot be read,
  // leaves the object's value alone, which is how an override changes only what it names.
  void ApplyPlacement(GameObject& go, const DataNode& n) {
    Context saved = context_;
    if (DataNode v = n["name"]) {
      std::string name;
      if (fields::ReadString(v, name, *this)) go.setName(name);
      // Errors from here on should show the new name.
      context_.object = go.name();
    }
    if (DataNode v = n["tag"]) {
      std::string tag;
      if (fields::ReadString(v, tag, *this)) go.setTag(tag);
    }
    if (DataNode v = n["active"]) {
      bool active = true;
      if (fields::ReadBool(v, active, *this)) go.SetActive(active);
    }
    if (DataNode v = n["position"]) {
      Vector3 p;
      context_.field = "position";
      if (fields::ReadVector3(v, p, *this)) go.setLocalPosition(p);
    }
    if (DataNode v = n["rotation"]) {
      Quaternion q;
      context_.field = "rotation";
      if (fields::ReadRotation(v, q, *this)) go.setLocalRotation(q);
    }
    if (DataNode v = n["scale"]) {
      Vector3 s;
      context_.field = "scale";
      if (fields::ReadVector3(v, s, *this)) go.setLocalScale(s);
    }
    context_.field.clear();
    context_.object = go.name();
    (void)saved;
  }

  // With mergeExisting, an entry adjusts the object's first component of that very type and adds
  // one only if there is none. Of two equal components from a prefab, only the first can be
  // reached this way.
  void ApplyComponents(GameObject& go, const DataNode& list, bool mergeExisting) {
    if (!list) return;
    if (!list.IsSequence()) {
      Error(list, "expected 'components:' with a list");
      return;
    }
    for (const DataNode& cn : list) {
      context_.component.clear();
      context_.field.clear();
      if (!cn.IsMap()) {
        Error(cn, "expected a component map with 'type:'");
        continue;
      }
      DataNode typeNode = cn["type"];
      if (!typeNode || !typeNode.IsScalar()) {
        Error(cn, "a component needs 'type:'");
        continue;
      }
      const std::string typeName(typeNode.Scalar());
      context_.component = typeName;
      const ComponentType* type = ComponentRegistry::Find(typeName);
      if (!type) {
        Error(typeNode, "unknown component '" + typeName + "'");
        continue;
      }
      Component* c = nullptr;
      if (mergeExisting) {
        for (const auto& existing : go.components()) {
          // Types are compared by address, so a component of a derived type is not a match.
          if (&existing->type() == type) {
            c = existing.get();
            break;
          }
        }
      }
      if (!c) c = go.AddComponent(typeName);
      // For a merged component this also gives a part of the prefab an id in the outer file.
      if (DataNode idNode = cn["id"]) RememberId(idNode, c);
      if (DataNode en = cn["enabled"]) {
        bool enabled = true;
        if (fields::ReadBool(en, enabled, *this)) c->setEnabled(enabled);
      }
      // Tracks only the loader's own keys; repeated fields are caught by assigned_ below.
      std::map<std::string, int> seenKeys;  // type, id, enabled -> line
      for (const auto& kv : cn) {
        std::string_view key = kv.first.Scalar();
        if (kComponentKeys.count(key)) {
          CheckNotRepeated(seenKeys, kv.first);
          continue;
        }
        const FieldInfo* field = type->FindField(key);
        // Set before the field is checked, so the message for an unknown field carries its name
        // too.
        context_.field = key;
        if (!field) {
          Error(kv.first, "unknown field '" + std::string(key) + "' of " + typeName);
          continue;
        }
        // A second value would replace the first while references into it
        // (list elements) still wait to be resolved; it is a mistake anyway.
        if (!assigned_.insert({c, field}).second) {
          Error(kv.first, "the field is set twice");
          continue;
        }
        // The field gets this build as its reader; references passed to ObjectRef or ComponentRef
        // are only queued here.
        field->Read(*c, kv.second, *this);
      }
      context_.field.clear();
    }
    context_.component.clear();
  }

  // Builds one object and, by recursion, its children. The order matters: the object must exist
  // before its id is noted, and the prefab's content before components and overrides adjust it.
  // Returns nullptr when no object could be made, with the reason in the errors.
  GameObject* BuildObject(const DataNode& n, GameObject* parent) {
    // Starts clean so that messages do not carry a name left over from the object built before.
    context_ = {};
    if (!n.IsMap()) {
      Error(n, "expected an object map");
      return nullptr;
    }
    NestingLevel level;
    // The level is already counted here, so 256 nested objects pass and the 257th is refused.
    if (objectDepth() > kMaxObjectDepth) {
      Error(n, "objects nest more than " + std::to_string(kMaxObjectDepth) + " deep (children and prefabs)");
      return nullptr;
    }
    // Name the object in messages as its data does, even before it exists.
    if (DataNode name = n["name"]; name && name.IsScalar()) context_.object = name.Scalar();
    CheckKeys(n, kObjectKeys, "object");
    GameObject* go = nullptr;
    std::map<int, Object*> instanceIds;
    if (DataNode prefab = n["prefab"]) {
      go = BuildPrefabInstance(prefab, instanceIds);
      // Its placement and children are skipped as well, since there is nothing to put them on.
      if (!go) return nullptr;
    } else {
      go = scene_.CreateObject("GameObject");
    }
    // Done before ApplyPlacement, whose position, rotation and scale are local, that is, relative
    // to this parent.
    if (parent) go->SetParent(parent, false);
    if (context_.object.empty()) context_.object = go->name();
    if (DataNode idNode = n["id"]) {
      RememberId(idNode, go);
      int id;
      // Without a whole-number id on the instance, the ids inside its prefab cannot be named from
      // this file.
      if (n["prefab"] && idNode.AsInt(id)) instances_[id] = std::move(instanceIds);
    }
    ApplyPlacement(*go, n);
    ApplyComponents(*go, n["components"], static_cast<bool>(n["prefab"]));
    // Comes before the children, so a path can reach only what the prefab brought and not the
    // objects this instance adds.
    if (DataNode overrides = n["overrides"]) ApplyOverrides(*go, overrides);
    if (DataNode children = n["children"]) {
      if (!children.IsSequence()) {
        Error(children, "expected 'children:' with a list of objects");
      } else {
        for (const DataNode& child : children) {
          BuildObject(child, go);
          // The child's build reset the context; later messages are about this object again.
          context_.object = go->name();
        }
      }
    }
    return go;
  }

  // Applies the entries in list order. One with a bad path is reported and skipped, and the rest
  // still apply.
  void ApplyOverrides(GameObject& root, const DataNode& list) {
    if (!list.IsSequence()) {
      Error(list, "expected 'overrides:' with a list");
      return;
    }
    for (const DataNode& o : list) {
      context_ = {root.name(), "", ""};
      if (!o.IsMap() || !o["path"] || !o["path"].IsScalar()) {
        Error(o, "an override needs 'path:' naming an object inside the prefab");
        continue;
      }
      CheckKeys(o, kOverrideKeys, "override");
      GameObject* target = root.FindChild(o["path"].Scalar());
      if (!target) {
        Error(o["path"], "the prefab has no object at '" + std::string(o["path"].Scalar()) + "'");
        continue;
      }
      context_.object = target->name();
      ApplyPlacement(*target, o);
      ApplyComponents(*target, o["components"], true);
    }
  }

  // Builds the prefab's file into the same scene and returns its root, with the file's ids in
  // instanceIds. All refusals return nullptr and leave instanceIds empty.
  GameObject* BuildPrefabInstance(const DataNode& prefab, std::map<int, Object*>& instanceIds) {
    if (!prefab.IsScalar()) {
      Error(prefab, "expected the path of a prefab file");
      return nullptr;
    }
    const std::string path(prefab.Scalar());
    if (!AssetCache::IsSafeRelativePath(path)) {
      Error(prefab, "prefab paths are relative to the assets folder and may not contain '..'");
      return nullptr;
    }
    auto& stack = prefabStack();
    // Paths are compared as text, as written in the data.
    if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
      Error(prefab, "prefab loop: " + PrefabChain(stack, path));
      return nullptr;
    }
    // Checked before the push: with 32 prefabs open, the 33rd is refused.
    if (stack.size() >= kMaxPrefabDepth) {
      Error(prefab,
            "prefabs nest more than " + std::to_string(kMaxPrefabDepth) + " deep: " + DeepPrefabChain(stack, path));
      return nullptr;
    }
    DataDocument doc;
    std::string reason;
    if (!ReadDocument(path, doc, reason, errors_)) {
      // An empty reason means the file was read but did not parse, and ReadDocument has already
      // added that error.
      if (!reason.empty())
        Error(prefab, reason == "no such file" ? "no prefab at '" + path + "'" : "prefab '" + path + "' " + reason);
      return nullptr;
    }
    stack.push_back(path);
    // The inner build writes to the same list, so comparing the count shows whether this prefab
    // added a fault; earlier faults elsewhere do not count against it.
    std::size_t before = errors_.size();
    FileBuild inner(ShownFile(path), scene_, errors_);
    std::vector<GameObject*> roots = inner.Build(doc.root(), true);
    stack.pop_back();
    if (roots.size() != 1 || errors_.size() != before) return nullptr;
    // Copied, as the inner build and its map end with this function.
    instanceIds = inner.ids();
    return roots.front();
  }

  std::string file_;
  Scene& scene_;
  std::vector<DataError>& errors_;
  Context context_;
  // Not owning: the scene keeps the objects alive.
  std::map<int, Object*> ids_;
  std::map<int, int> idLines_;
  // From an instance's id in this file to the ids of its prefab's file.
  std::map<int, std::map<int, Object*>> instances_;
  std::vector<Pending> pending_;
  std::set<std::pair<const Component*, const FieldInfo*>> assigned_;
};

// A broken material or prefab that a level names from dozens of places is
// met once per place; it is one fault to fix, so it is reported once. Only
// afterwards: while building, each meeting must still fail its own object.
void DropRepeats(std::vector<DataError>& errors) {
  // Keeps the first of each message in its old order: A, B, A becomes A, B. The text includes
  // whatever what() shows, so only errors that read the same are joined.
  std::vector<DataError> kept;
  kept.reserve(errors.size());
  for (DataError& e : errors) {
    auto same = [&e](const DataError& k) { return std::string_view(k.what()) == e.what(); };
    if (std::none_of(kept.begin(), kept.end(), same)) kept.push_back(std::move(e));
  }
  errors = std::move(kept);
}

// The result has either a scene or errors. With errors the half-built scene is freed here;
// without, it is returned still in its loading state, and its components wait for Activate().
SceneLoadResult BuildFromNode(const DataNode& doc, const std::string& shownFile, const std::string& sceneName,
                              int buildIndex) {
  SceneLoadResult result;
  auto scene = std::make_unique<Scene>(sceneName, buildIndex);
  scene->BeginLoading();
  FileBuild build(shownFile, *scene, result.errors);
  build.Build(doc, false);
  DropRepeats(result.errors);
  if (result.errors.empty()) result.scene = std::move(scene);
  return result;
}

// The templates by path, the inactive object they sit under, and those forgotten but not yet
// destroyed. The store holds Refs and owns nothing; the template scene owns the objects.
struct TemplateStore {
  std::map<std::string, Ref<GameObject>> roots;
  Ref<GameObject> holder;
  std::vector<Ref<GameObject>> forgotten;
};

TemplateStore& templates() { return EngineLocal<TemplateStore>(); }

}  // namespace

SceneLoadResult SceneLoader::Load(const std::string& relativePath, const std::string& sceneName, int buildIndex) {
  SceneLoadResult result;
  DataDocument doc;
  std::string reason;
  if (!ReadDocument(relativePath, doc, reason, result.errors)) {
    // With an empty reason the parse error is already in the result.
    if (!reason.empty())
      result.errors.emplace_back(DataError::Where{ShownFile(relativePath)}, "cannot read the scene file: " + reason);
    return result;
  }
  return BuildFromNode(doc.root(), ShownFile(relativePath), sceneName, buildIndex);
}

// For text that does not come from a file: fileName is used only in messages, while prefabs and
// assets it names are still read from the assets folder. The scene gets build index -1.
SceneLoadResult SceneLoader::LoadText(const std::string& text, const std::string& fileName,
                                      const std::string& sceneName) {
  DataDocument doc;
  try {
    doc = DataFile::ParseYaml(text, fileName);
  } catch (const DataError& e) {
    SceneLoadResult result;
    result.errors.push_back(e);
    return result;
  }
  return BuildFromNode(doc.root(), fileName, sceneName, -1);
}

namespace {

// Builds the prefab into a scene that is dropped on return and keeps only the errors. References
// to other prefabs still build those in the engine's template scene, where they stay.
std::vector<DataError> CheckPrefabDocument(const DataNode& doc, const std::string& stackName,
                                           const std::string& shownFile) {
  std::vector<DataError> errors;
  Scene scratch("check", -1);
  scratch.BeginLoading();
  // Build does not push its own file, so without this a prefab containing itself would be entered
  // once more before the loop is seen.
  prefabStack().push_back(stackName);
  FileBuild build(shownFile, scratch, errors);
  build.Build(doc, true);
  prefabStack().pop_back();
  DropRepeats(errors);
  return errors;
}

}  // namespace

std::vector<DataError> SceneLoader::CheckPrefab(const std::string& relativePath) {
  std::vector<DataError> errors;
  DataDocument doc;
  std::string reason;
  if (!ReadDocument(relativePath, doc, reason, errors)) {
    if (!reason.empty())
      errors.emplace_back(DataError::Where{ShownFile(relativePath)}, "cannot read the prefab file: " + reason);
    return errors;
  }
  return CheckPrefabDocument(doc.root(), relativePath, ShownFile(relativePath));
}

std::vector<DataError> SceneLoader::CheckPrefabText(const std::string& text, const std::string& fileName) {
  try {
    // fileName doubles as the path on the prefab stack, so a loop is seen at the first step only
    // when the name is written as the data writes it.
    return CheckPrefabDocument(DataFile::ParseYaml(text, fileName).root(), fileName, fileName);
  } catch (const DataError& e) {
    return {e};
  }
}

// Returns the kept template for a path, or builds it. Unlike the loads above it throws its first
// error; Lookup catches that and adds it to the list of the file with the reference.
GameObject* SceneLoader::Template(const std::string& relativePath) {
  TemplateStore& store = templates();
  auto found = store.roots.find(relativePath);
  // A Ref whose object is gone reads as empty, and the template is then built anew.
  if (found != store.roots.end() && found->second) return found->second.get();
  if (!AssetCache::IsSafeRelativePath(relativePath)) {
    throw DataError({relativePath}, "prefab paths are relative to the assets folder and may not contain '..'");
  }
  Engine& engine = Engine::Get();
  Scene& scene = engine.scenes().templates();
  if (!store.holder) {
    // Templates sit under one inactive object: they are never awoken or updated.
    GameObject* holder = scene.CreateObject("Templates");
    holder->SetActive(false);
    store.holder = Ref<GameObject>(holder);
  }
  // A template whose own data refers to its template (directly or through
  // others) would be built again and again while it is being built.
  auto& building = templatesInProgress();
  if (std::find(building.begin(), building.end(), relativePath) != building.end()) {
    throw DataError({relativePath}, "prefab loop: " + PrefabChain(building, relativePath));
  }
  // The stack holds both placed prefabs and templates, so a chain that switches between the two is
  // limited as a whole.
  if (prefabStack().size() >= kMaxPrefabDepth) {
    throw DataError({relativePath}, "prefabs nest more than " + std::to_string(kMaxPrefabDepth) +
                                        " deep: " + DeepPrefabChain(prefabStack(), relativePath));
  }
  DataDocument doc;
  {
    std::vector<DataError> parseErrors;
    std::string reason;
    if (!ReadDocument(relativePath, doc, reason, parseErrors)) {
      // A parse error knows its place in the file, so it is thrown unchanged; a file that could
      // not be read has only its path.
      if (!parseErrors.empty()) throw parseErrors.front();
      throw DataError({relativePath},
                      reason == "no such file" ? std::string("no prefab at this path") : "the prefab " + reason);
    }
  }
  std::vector<DataError> errors;
  // Templates may be built while another is half built (a reference inside
  // it): only the outermost build ends the loading state, or the rest of the
  // outer template would wake as it is created.
  bool wasLoading = scene.loading();
  scene.BeginLoading();
  // On both stacks: `building` stops a template that refers to itself, and the prefab stack stops
  // an instance of this prefab inside its own data.
  building.push_back(relativePath);
  prefabStack().push_back(relativePath);
  FileBuild build(ShownFile(relativePath), scene, errors);
  std::vector<GameObject*> roots = build.Build(doc.root(), true);
  prefabStack().pop_back();
  building.pop_back();
  // Until now the roots were not below the inactive holder, so only the loading state kept them
  // asleep. That is why this comes before loading ends.
  for (GameObject* r : roots) r->SetParent(store.holder.get(), false);
  if (!wasLoading) scene.EndLoadingQuietly();
  // The failed template is not stored, so a later request tries the file again.
  if (!errors.empty()) {
    for (GameObject* r : roots) Destroy(r);
    throw errors.front();
  }
  // Without errors there is exactly one root, since Build was asked for a single one and reports
  // an object it cannot make.
  store.roots[relativePath] = Ref<GameObject>(roots.front());
  return roots.front();
}

// Only empties the lookup, so the next Template call reads the file again. The old objects stay
// alive until DestroyForgottenTemplates, which lets what still refers to them be dealt with first.
void SceneLoader::ForgetTemplates() {
  TemplateStore& store = templates();
  for (auto& [path, root] : store.roots) {
    if (root) store.forgotten.push_back(root);
  }
  store.roots.clear();
}

// The second step after ForgetTemplates. Destroy marks the old roots and the Sweep at the end
// frees them.
void SceneLoader::DestroyForgottenTemplates() {
  TemplateStore& store = templates();
  for (const Ref<GameObject>& root : store.forgotten) Destroy(root.get());
  store.forgotten.clear();
  // The frame loop never sweeps the template scene: it would wait for ever.
  Engine::Get().scenes().templates().Sweep();
}

// Makes the current engine load scenes through this loader. The name "Main" is read from
// "scenes/Main.yaml" under the assets folder.
void SceneLoader::Install() {
  Engine::Get().scenes().SetLoader([](const std::string& name, int buildIndex) -> std::unique_ptr<Scene> {
    SceneLoadResult result = Load("scenes/" + name + ".yaml", name, buildIndex);
    if (!result.errors.empty()) {
      // Starts at 1 because the first error travels in the exception; the others would be lost if
      // they were not logged here.
      for (std::size_t i = 1; i < result.errors.size(); ++i) Log::Error(result.errors[i].what());
      throw result.errors.front();
    }
    return std::move(result.scene);
  });
}

}  // namespace cd
