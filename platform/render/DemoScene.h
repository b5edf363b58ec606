#pragma once
// A small scene that shows every kind of thing the renderer draws: a road with
// fog towards the horizon, lit city blocks, a stretched checker wall, a
// half-faded wall and confetti. The render benchmark measures it and the
// render tests look at it; materials come from assets/materials.

namespace cd {

class Scene;

/// Adds the demo's objects (camera tagged "MainCamera" included) to the scene.
void BuildDemoScene(Scene& scene);

}  // namespace cd
