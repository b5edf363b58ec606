/*
 * Turns the YAML text of an animator controller into an AnimatorController, in one pass per
 * section, and registers the loader through which the asset cache gets these files. Parse hands
 * the document root to a ControllerParser, which fills the new controller's vectors and replaces
 * names by indices into them as it goes. Parameters and clips are therefore read before the states
 * and transitions that refer to them. Problems go into a shared error list under a shared message
 * prefix and reading carries on; a controller is returned only if that list is empty at the end.
 * The lookups by name at the bottom serve the parser too.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <set>

#include "platform/core/DataFile.h"
#include "platform/core/Errors.h"

namespace cd {

// Reads one controller file. Problems are collected with their position;
// the first one is thrown when the file has been read to its end.
class ControllerParser final : public FieldReader {
 public:
  explicit ControllerParser(std::string file) : file_(std::move(file)) {}

  // The controller is built through the raw pointer c_, which the local shared pointer keeps alive
  // for the whole run. It reaches the caller only after the last Finish has found no errors, so a
  // half-read controller is never handed out.
  std::shared_ptr<AnimatorController> Run(const DataNode& root) {
    auto c = std::make_shared<AnimatorController>();
    c_ = c.get();
    here_ = root;
    if (!root.IsMap()) {
      Error(root, "expected a map with 'parameters:', 'states:', 'transitions:' and 'clips:'");
      // An error was recorded just above, so this call throws and the section readers below don't
      // run on a root that isn't a map.
      Finish();
    }
    CheckKeys(root, {"parameters", "defaultState", "states", "transitions", "clips"}, "controller");
    ReadParameters(root["parameters"]);
    // Clips come before states because a state looks its clip up by name among those already read.
    // States in turn come before the default state and the transitions, which look up state names.
    ReadClips(root["clips"]);
    ReadStates(root["states"]);
    ReadDefault(root["defaultState"], root);
    ReadTransitions(root["transitions"]);
    Finish();
    return c;
  }

  // --- FieldReader, for the fields of state behaviours --------------------

  void Fail(const DataNode& at, const std::string& reason) override { Error(at, context_ + reason); }
  // The setter is left uncalled: a behaviour field of this kind is an error in a controller file,
  // and the load fails in Finish.
  void ObjectRef(const DataNode& node, std::function<void(GameObject*)>) override {
    Error(node, context_ + "a controller is shared by many objects and cannot refer to one");
  }
  void ComponentRef(const DataNode& node, const std::string&, std::function<Component*(Object*)>,
                    std::function<void(Component*)>) override {
    Error(node, context_ + "a controller is shared by many objects and cannot refer to a component");
  }
  // Null means no asset and is no error. The other null results come with a recorded error, so the
  // field reader may go on with them. A DataError from the nested load is reworded to point at the
  // place in this file that names the asset, with the nested reason kept.
  std::shared_ptr<Asset> AssetPath(const DataNode& node, std::type_index kind) override {
    if (node.IsNull()) return nullptr;
    if (!node.IsScalar()) {
      Error(node, context_ + "expected the path of a " + AssetCache::KindName(kind) + " asset");
      return nullptr;
    }
    try {
      return AssetCache::Load(kind, std::string(node.Scalar()));
    } catch (const DataError& e) {
      Error(node, context_ + "asset '" + std::string(node.Scalar()) + "': " + e.reason());
      return nullptr;
    }
  }

 private:
  void Error(const DataNode& at, const std::string& reason) {
    DataMark m = at.Mark();
    errors_.emplace_back(DataError::Where{file_, m.line >= 0 ? m.line + 1 : 0, m.column >= 0 ? m.column + 1 : 0},
                         reason);
  }

  // Throws the error recorded first, which follows the reading order of the sections and not their
  // order in the file. With a bad transition written above a bad clip, the clip is reported, since
  // clips are read earlier.
  void Finish() {
    if (!errors_.empty()) throw errors_.front();
  }

  // A node that isn't a map passes silently here, because reporting the wrong shape is left to the
  // caller. The error points at the offending key, not at the map around it.
  void CheckKeys(const DataNode& n, const std::set<std::string>& allowed, const std::string& what) {
    if (!n.IsMap()) return;
    for (const auto& kv : n) {
      const std::string key(kv.first.Scalar());
      if (!allowed.count(key)) Error(kv.first, context_ + "unknown " + what + " key '" + key + "'");
    }
  }

  // Accepts a non-empty scalar and leaves out untouched on failure. An absent node has no position
  // of its own, so the error then points at here_; callers set here_ to the enclosing node before
  // asking for a name that may be missing.
  bool Name(const DataNode& n, std::string& out, const char* what) {
    if (!n || !n.IsScalar() || n.Scalar().empty()) {
      Error(n ? n : here_, context_ + "expected " + what);
      return false;
    }
    out = n.Scalar();
    return true;
  }

  // --- parameters ---------------------------------------------------------

  void AddParameter(const DataNode& at, const std::string& name, ParameterKind kind, bool value) {
    // The kind is part of the lookup, so a trigger and a bool may share a name; two triggers may
    // not.
    if (c_->FindParameter(name, kind) >= 0) {
      Error(at, "parameter '" + name + "' is declared twice");
      return;
    }
    // Conditions store a parameter's position in this vector, so entries must not be reordered or
    // removed once transitions have been read.
    c_->parameters_.push_back({name, kind, value});
  }

  void ReadParameters(const DataNode& n) {
    if (!n || n.IsNull()) return;
    if (!n.IsMap()) {
      Error(n, "expected 'parameters:' with 'triggers:' and 'bools:'");
      return;
    }
    context_.clear();
    CheckKeys(n, {"triggers", "bools"}, "parameters");
    if (DataNode t = n["triggers"]) {
      if (!t.IsSequence()) {
        Error(t, "expected 'triggers:' with a list of names");
      } else {
        for (const DataNode& e : t) {
          std::string name;
          if (Name(e, name, "a trigger name")) AddParameter(e, name, ParameterKind::Trigger, false);
        }
      }
    }
    if (DataNode b = n["bools"]) {
      // A plain list starts its bools at false, while a map gives each one its start value:
      // [armed] and {armed: false} declare the same parameter.
      if (b.IsSequence()) {
        for (const DataNode& e : b) {
          std::string name;
          if (Name(e, name, "a bool name")) AddParameter(e, name, ParameterKind::Bool, false);
        }
      } else if (b.IsMap()) {
        for (const auto& kv : b) {
          bool value = false;
          // A bool whose value can't be read isn't declared. Conditions naming it then fail as
          // well, but the error thrown is the earlier one, about the value.
          if (fields::ReadBool(kv.second, value, *this))
            AddParameter(kv.first, std::string(kv.first.Scalar()), ParameterKind::Bool, value);
        }
      } else {
        Error(b, "expected 'bools:' with a list of names or a map of names to their start values");
      }
    }
  }

  // --- clips --------------------------------------------------------------

  int BoneIndex(const std::string& name) {
    // Finds the bone or appends it, so all clips share one numbering. If the first clip animates
    // hip and knee they get 0 and 1; a second clip with knee and foot then uses 1 and 2.
    auto& bones = c_->bones_;
    auto it = std::find(bones.begin(), bones.end(), name);
    if (it != bones.end()) return static_cast<int>(it - bones.begin());
    bones.push_back(name);
    return static_cast<int>(bones.size() - 1);
  }

  // Keys are written [time, [x, y, z]], in rising time.
  void ReadKeys(const DataNode& n, std::vector<BoneKey>& keys, float& lastTime) {
    if (!n.IsSequence()) {
      Error(n, context_ + "expected a list of keys [time, [x, y, z]]");
      return;
    }
    for (const DataNode& k : n) {
      if (!k.IsSequence() || k.size() != 2) {
        Error(k, context_ + "expected a key [time, [x, y, z]]");
        continue;
      }
      BoneKey key;
      // The value is read only if the time was readable, so a bad key yields one error from here
      // and is left out.
      if (!fields::ReadFloat(k[0], key.time, *this) || !fields::ReadVector3(k[1], key.value, *this)) continue;
      if (key.time < 0.0f) {
        Error(k[0], context_ + "key times start at 0");
        continue;
      }
      // Compared with the last accepted key, and equal times are refused too: of the times 0, 0.5,
      // 0.5 the third is an error. Within one curve the stored times are thus strictly rising.
      if (!keys.empty() && key.time <= keys.back().time) {
        Error(k[0], context_ + "key times must rise (" + fields::ShowFloat(key.time) + " after " +
                        fields::ShowFloat(keys.back().time) + ")");
        continue;
      }
      keys.push_back(key);
      // The caller passes the same lastTime for every curve of a clip, so it ends up as the latest
      // key time of the whole clip.
      lastTime = std::max(lastTime, key.time);
    }
  }

  // The type of the argument follows from how it is written, and the order of the tests matters. A
  // quoted "1" stays a string, a bare 1 is an int because that test precedes the float test, 1.5
  // is a float, true is a bool, and any other bare word is a string. No argument gives monostate.
  static MethodArg EventArgument(const DataNode& n) {
    if (!n || n.IsNull()) return std::monostate{};
    const std::string s(n.Scalar());
    if (n.IsQuoted()) return s;
    if (s == "true") return true;
    if (s == "false") return false;
    int i;
    if (n.AsInt(i)) return i;
    float f;
    if (n.AsFloat(f)) return f;
    return s;
  }

  void ReadClip(const DataNode& nameNode, const DataNode& n) {
    AnimationClip clip;
    clip.name = nameNode.Scalar();
    context_ = "clip '" + clip.name + "': ";
    // Reading goes on after a duplicate so that the rest of the clip is still checked; the
    // recorded error keeps the controller from being returned.
    if (c_->FindClip(clip.name)) Error(nameNode, context_ + "declared twice");
    if (!n.IsMap()) {
      Error(n, context_ + "expected a map with 'length:', 'loop:', 'bones:' and 'events:'");
      return;
    }
    CheckKeys(n, {"length", "loop", "bones", "events"}, "clip");
    float lastTime = 0.0f;
    if (DataNode loop = n["loop"]) fields::ReadBool(loop, clip.loop, *this);
    if (DataNode bones = n["bones"]) {
      if (!bones.IsMap()) {
        Error(bones, context_ + "expected 'bones:' with a map of bone names to their keys");
      } else {
        for (const auto& kv : bones) {
          const std::string bone(kv.first.Scalar());
          // The prefix grows by the bone's name for the errors inside its keys and is put back at
          // the end of the loop body. A way out of the body that skipped the restore would leave
          // this bone's name in later messages.
          std::string saved = context_;
          context_ += "bone '" + bone + "': ";
          BoneCurve curve;
          curve.bone = BoneIndex(bone);
          if (!kv.second.IsMap()) {
            Error(kv.second, context_ + "expected 'rotation:', 'position:' or 'scale:' keys");
          } else {
            CheckKeys(kv.second, {"rotation", "position", "scale"}, "bone");
            if (DataNode k = kv.second["rotation"]) ReadKeys(k, curve.rotation, lastTime);
            if (DataNode k = kv.second["position"]) ReadKeys(k, curve.position, lastTime);
            if (DataNode k = kv.second["scale"]) ReadKeys(k, curve.scale, lastTime);
          }
          clip.curves.push_back(std::move(curve));
          context_ = saved;
        }
      }
    }
    // Must follow the bones, since it needs lastTime. A given length has to be above 0 and reach
    // the last key. Without one the clip ends at its last key: keys at 0 and 0.8 give a length of
    // 0.8, and a lone key at 0 is an error.
    if (DataNode length = n["length"]) {
      if (fields::ReadFloat(length, clip.length, *this)) {
        if (clip.length <= 0.0f) Error(length, context_ + "the length must be above 0");
        if (lastTime > clip.length) {
          Error(length, context_ + "a key at " + fields::ShowFloat(lastTime) + " s lies past the length");
        }
      }
    } else {
      clip.length = lastTime;
      if (clip.length <= 0.0f) Error(nameNode, context_ + "needs 'length:' or keys after time 0");
    }
    if (DataNode events = n["events"]) {
      if (!events.IsSequence()) {
        Error(events, context_ + "expected 'events:' with a list of {time, function}");
      } else {
        for (const DataNode& e : events) {
          if (!e.IsMap()) {
            Error(e, context_ + "expected an event {time: T, function: NAME}");
            continue;
          }
          CheckKeys(e, {"time", "function", "argument"}, "event");
          AnimationEvent ev;
          if (!e["time"]) {
            Error(e, context_ + "an event needs 'time:'");
            continue;
          }
          if (!fields::ReadFloat(e["time"], ev.time, *this)) continue;
          // Both ends of the clip are allowed, so an event may sit exactly at the length. The
          // upper limit is tested only when the length is above 0; otherwise a bad length would
          // bring an extra error for every event.
          if (ev.time < 0.0f || (clip.length > 0.0f && ev.time > clip.length)) {
            Error(e["time"], context_ + "event time " + fields::ShowFloat(ev.time) + " lies outside the clip");
            continue;
          }
          here_ = e;
          if (!Name(e["function"], ev.function, "'function:' naming a public operation")) continue;
          ev.argument = EventArgument(e["argument"]);
          clip.events.push_back(std::move(ev));
        }
        // The file may list events in any order; playback gets them by rising time. The sort is
        // stable, so events at the same time keep their order in the file.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
      }
    }
    context_.clear();
    c_->clips_.push_back(std::move(clip));
  }

  void ReadClips(const DataNode& n) {
    if (!n || n.IsNull()) return;
    if (!n.IsMap()) {
      Error(n, "expected 'clips:' with a map of clip names to clips");
      return;
    }
    for (const auto& kv : n) ReadClip(kv.first, kv.second);
    // Each clip's bone lookup spans every bone of the controller.
    for (AnimationClip& clip : c_->clips_) {
      clip.Prepare();
      // Maps a bone index to the clip's curve for it, with -1 for bones this clip leaves alone.
      // With the bones hip, knee, foot and a clip whose curves are foot, then hip, the table is 1,
      // -1, 0. It is built after all clips are read because each clip may still add bones.
      clip.curveOfBone.assign(c_->bones_.size(), -1);
      for (std::size_t i = 0; i < clip.curves.size(); ++i) {
        clip.curveOfBone[static_cast<std::size_t>(clip.curves[i].bone)] = static_cast<int>(i);
      }
    }
  }

  // --- states -------------------------------------------------------------

  void ReadBehaviour(const DataNode& n, AnimatorState& state) {
    // Builds one behaviour from its registered type, then sets the fields named in the map; fields
    // not named stay as Create left them. The state owns the result.
    if (!n.IsMap() || !n["type"] || !n["type"].IsScalar()) {
      Error(n, context_ + "expected a behaviour {type: NAME, field: value, ...}");
      return;
    }
    const std::string typeName(n["type"].Scalar());
    const BehaviourType* type = BehaviourRegistry::Find(typeName);
    if (!type) {
      Error(n["type"], context_ + "unknown state behaviour '" + typeName + "'");
      return;
    }
    std::unique_ptr<StateMachineBehaviour> b = type->Create();
    std::string saved = context_;
    for (const auto& kv : n) {
      const std::string key(kv.first.Scalar());
      if (key == "type") continue;
      const BehaviourField* field = type->FindField(key);
      if (!field) {
        Error(kv.first, context_ + "unknown field '" + key + "' of " + typeName);
        continue;
      }
      context_ = saved + typeName + "." + key + ": ";
      // The parser passes itself as the FieldReader, so a bad value comes back through Fail or the
      // reference methods above. Those use context_, which is why it names the type and field
      // during this call.
      field->Read(*b, kv.second, *this);
      context_ = saved;
    }
    state.behaviours.push_back(std::move(b));
  }

  void ReadStates(const DataNode& n) {
    // Unlike parameters, clips and transitions, the states can't be left out or empty.
    if (!n || !n.IsSequence() || n.size() == 0) {
      Error(n ? n : here_, "expected 'states:' with a list of at least one state");
      return;
    }
    for (const DataNode& s : n) {
      context_.clear();
      if (!s.IsMap()) {
        Error(s, "expected a state {name: N, clip: C}");
        continue;
      }
      CheckKeys(s, {"name", "clip", "speed", "behaviours"}, "state");
      AnimatorState state;
      here_ = s;
      // A state without a name is dropped, as nothing could refer to it.
      if (!Name(s["name"], state.name, "'name:' for the state")) continue;
      context_ = "state '" + state.name + "': ";
      if (c_->FindState(state.name) >= 0) Error(s["name"], context_ + "declared twice");
      if (DataNode clip = s["clip"]) {
        // An explicit null is the same as leaving the key out: the state has no clip, and
        // state.clip keeps its default.
        if (!clip.IsNull()) {
          std::string clipName(clip.Scalar());
          const AnimationClip* found = c_->FindClip(clipName);
          if (!found) {
            Error(clip, context_ + "no clip named '" + clipName + "' in this file");
          } else {
            // FindClip returns a pointer into the clips_ vector, so the distance from its start is
            // the clip's index. The index is stored because it stays valid when the vector moves,
            // as a pointer would not.
            state.clip = static_cast<int>(found - c_->clips_.data());
          }
        }
      }
      if (DataNode speed = s["speed"]) fields::ReadFloat(speed, state.speed, *this);
      if (DataNode behaviours = s["behaviours"]) {
        if (!behaviours.IsSequence()) {
          Error(behaviours, context_ + "expected 'behaviours:' with a list");
        } else {
          for (const DataNode& b : behaviours) ReadBehaviour(b, state);
        }
      }
      c_->states_.push_back(std::move(state));
    }
    context_.clear();
  }

  void ReadDefault(const DataNode& n, const DataNode& root) {
    if (!n) {
      c_->defaultState_ = 0;  // the first state, as an editor would make it
      return;
    }
    std::string name;
    here_ = root;
    if (!Name(n, name, "the name of the default state")) return;
    int index = c_->FindState(name);
    // With no states at all, ReadStates has already reported the cause, so this adds no second
    // error; index -1 then becomes 0 below.
    if (index < 0 && !c_->states_.empty()) {
      Error(n, "the default state '" + name + "' is not a state of this controller");
      return;
    }
    c_->defaultState_ = std::max(index, 0);
  }

  // --- transitions --------------------------------------------------------

  void AddCondition(const DataNode& at, const DataNode& triggerNode, const DataNode& boolNode,
                    const DataNode& valueNode, AnimatorTransition& t) {
    // With neither node present, control falls through to the bool branch, where Name reports the
    // missing name at here_. A condition of just {value: true} is caught that way.
    if (triggerNode && boolNode) {
      Error(at, context_ + "a condition names either a trigger or a bool");
      return;
    }
    if (triggerNode) {
      std::string name;
      if (!Name(triggerNode, name, "a trigger name")) return;
      int p = c_->FindParameter(name, ParameterKind::Trigger);
      if (p < 0) {
        Error(triggerNode, context_ + "no trigger '" + name + "' among the parameters");
        return;
      }
      t.conditions.push_back({p, true});
      return;
    }
    std::string name;
    if (!Name(boolNode, name, "a bool name")) return;
    int p = c_->FindParameter(name, ParameterKind::Bool);
    if (p < 0) {
      Error(boolNode, context_ + "no bool '" + name + "' among the parameters");
      return;
    }
    // The value may be left out: {bool: armed} asks for true, and {bool: armed, value: false} for
    // the opposite.
    bool value = true;
    if (valueNode) fields::ReadBool(valueNode, value, *this);
    t.conditions.push_back({p, value});
  }

  // Returns a state index, kAnyState, or -2 once an error has been recorded, so kAnyState must
  // never be -2. In a 'from:' the word any is taken before states are searched, so a state of that
  // name can be a target but not a source.
  int StateRef(const DataNode& n, const char* what, bool allowAny) {
    std::string name;
    if (!Name(n, name, what)) return -2;
    if (allowAny && name == "any") return AnimatorTransition::kAnyState;
    int index = c_->FindState(name);
    if (index < 0) Error(n, context_ + "no state named '" + name + "'");
    return index < 0 ? -2 : index;
  }

  void ReadTransitions(const DataNode& n) {
    if (!n || n.IsNull()) return;
    if (!n.IsSequence()) {
      Error(n, "expected 'transitions:' with a list");
      return;
    }
    for (const DataNode& tn : n) {
      context_ = "transition: ";
      if (!tn.IsMap()) {
        Error(tn, "expected a transition {from: STATE or any, to: STATE, ...}");
        continue;
      }
      CheckKeys(tn, {"from", "to", "trigger", "bool", "value", "conditions", "exitTime", "duration", "restart"},
                "transition");
      here_ = tn;
      AnimatorTransition t;
      t.line = tn.Mark().line + 1;
      int from = StateRef(tn["from"], "'from:' naming a state or any", true);
      int to = StateRef(tn["to"], "'to:' naming a state", false);
      // Tested after both lookups, so that two wrong names in one transition are both recorded.
      if (from == -2 || to == -2) continue;
      t.from = from;
      t.to = to;
      // The short form on the transition itself and the 'conditions:' list can be used together;
      // their conditions end up in the same vector, the short one first.
      if (tn["trigger"] || tn["bool"]) AddCondition(tn, tn["trigger"], tn["bool"], tn["value"], t);
      if (DataNode list = tn["conditions"]) {
        if (!list.IsSequence()) {
          Error(list, context_ + "expected 'conditions:' with a list of {trigger: T} or {bool: B, value: V}");
        } else {
          for (const DataNode& cn : list) {
            if (!cn.IsMap()) {
              Error(cn, context_ + "expected {trigger: T} or {bool: B, value: V}");
              continue;
            }
            CheckKeys(cn, {"trigger", "bool", "value"}, "condition");
            here_ = cn;
            AddCondition(cn, cn["trigger"], cn["bool"], cn["value"], t);
          }
        }
      }
      if (DataNode e = tn["exitTime"]) {
        if (fields::ReadFloat(e, t.exitTime, *this) && t.exitTime < 0.0f) Error(e, context_ + "exit times start at 0");
      }
      if (DataNode d = tn["duration"]) {
        if (fields::ReadFloat(d, t.duration, *this) && t.duration < 0.0f)
          Error(d, context_ + "a duration is 0 or more");
      }
      if (DataNode r = tn["restart"]) fields::ReadBool(r, t.restart, *this);
      // A negative exit time stands for none at this point, which is why a written one below 0 is
      // refused above.
      if (t.conditions.empty() && t.exitTime < 0.0f) {
        // It would fire in every frame.
        Error(tn, context_ + "needs a condition or an exit time");
        continue;
      }
      // The transition is stored once, and the lists hold its index in file order. Given A to B,
      // any to C, then A to C, the any-state list holds 1 and the list of A holds 0 and 2.
      int index = static_cast<int>(c_->transitions_.size());
      c_->transitions_.push_back(std::move(t));
      const AnimatorTransition& added = c_->transitions_.back();
      if (added.from == AnimatorTransition::kAnyState) {
        c_->anyState_.push_back(index);
      } else {
        c_->states_[static_cast<std::size_t>(added.from)].transitions.push_back(index);
      }
    }
    context_.clear();
  }

  std::string file_;
  AnimatorController* c_ = nullptr;
  std::vector<DataError> errors_;
  // Prefix for messages, such as "clip 'run': bone 'hip': ". Each section sets it and clears it
  // when done; nested readers save and restore it.
  std::string context_;
  // Where to point when the wanted node is absent.
  DataNode here_;
};

namespace {

// The full path goes into the errors as the file name. A file that can't be read throws a
// DataError without a line, as there is no text to point into.
std::shared_ptr<AnimatorController> LoadFile(const std::string& relativePath, const std::string& fullPath) {
  (void)relativePath;
  std::string text;
  std::string reason;
  if (!DataFile::Read(fullPath, text, reason)) {
    throw DataError({fullPath}, "cannot read the animator controller file: " + reason);
  }
  return AnimatorController::Parse(text, fullPath);
}

// The constant exists for the side effect of its initialiser, which registers the loader during
// static initialisation. The comma expression discards the call's result and yields true.
[[maybe_unused]] const bool g_loaderRegistered =
    (AssetCache::RegisterLoader<AnimatorController>("animator", "animators", LoadFile), true);

}  // namespace

// Each parse gets a fresh ControllerParser, because its error list and prefix are not reset
// between runs. Problems surface as exceptions, not as a null result.
std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& text, const std::string& shownFile) {
  DataDocument doc = DataFile::ParseYaml(text, shownFile);
  ControllerParser parser(shownFile);
  return parser.Run(doc.root());
}

// Linear, exact-case search that returns the first match, or -1. Callers must test for -1 before
// using the result as an index.
int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindParameter(std::string_view name, ParameterKind kind) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].kind == kind && parameters_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The pointer refers into clips_ and dangles once that vector grows or moves its elements, so keep
// an index for longer use, as ReadStates does.
const AnimationClip* AnimatorController::FindClip(std::string_view name) const {
  for (const AnimationClip& clip : clips_) {
    if (clip.name == name) return &clip;
  }
  return nullptr;
}

}  // namespace cd
