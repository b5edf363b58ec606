#pragma once
// The run trace: one JSON object per line of what can be observed (log lines,
// scene loads, animator parameters, object activations, the positions of the
// watched objects). Deterministic: it holds frame numbers, never wall-clock time.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector3.h"

namespace cd {

namespace Trace {

/// Starts writing to path (truncating it). Returns false with a reason when the
/// file cannot be opened.
bool Open(const std::string& path, std::string* error);
void Close();
bool Enabled();
/// Writes to memory instead of a file; tests read it back with Lines().
void CaptureInMemory();
const std::vector<std::string>& Lines();

/// Hears every scene, activation, animator and custom event as its JSON line
/// (not log lines or positions), whether or not a trace is written; the
/// console's game-events tab keeps them. One listener; an empty one removes it.
using Listener = std::function<void(const std::string& line)>;
void SetListener(Listener listener);

/// The frame number stamped on every line.
void SetFrame(long long frame);

/// {"f":frame,"ev":"log","kind":kind,"msg":message}
void Log(std::string_view kind, std::string_view message);
/// {"f":frame,"ev":"scene","name":name}
void SceneLoaded(std::string_view name);
/// {"f":frame,"ev":"active","obj":name,"value":bool}
void Activation(std::string_view object, bool active);
/// {"f":frame,"ev":"trigger","obj":object,"param":param}
void AnimatorTrigger(std::string_view object, std::string_view param);
/// {"f":frame,"ev":"bool","obj":object,"param":param,"value":bool}
void AnimatorBool(std::string_view object, std::string_view param, bool value);
/// {"f":frame,"ev":"pos","obj":name,"p":[x,y,z]}
void Position(std::string_view object, Vector3 position);
/// Any other event: fields is already JSON text of the form "\"k\":v,...".
void Custom(std::string_view event, std::string_view fields);

/// JSON string literal of text, quotes included.
std::string Quote(std::string_view text);

}  // namespace Trace
}  // namespace cd
