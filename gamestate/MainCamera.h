#pragma once

#include "platform/core/GameObject.h"

/// The active object tagged "MainCamera". Throws MissingReferenceError when
/// the scene has none. A scene search: for contacts and buttons, not per frame.
cd::GameObject& MainCameraObject();
