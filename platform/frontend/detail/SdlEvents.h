#pragma once
// SDL's events in the front end's words (Frontend.h), apart from the window
// so that a test can feed it events without opening one.

#include <SDL.h>

#include "platform/frontend/Frontend.h"

namespace cd::detail {

/// False for an event the engine does not hear: a mouse copy of a touch, a
/// key repeat, a key the game has no name for, anything else SDL reports. A
/// resize carries the new size SDL gives in the event; the front end puts the
/// drawable's size in its place.
bool TranslateEvent(const SDL_Event& event, FrontendEvent& out);

}  // namespace cd::detail
