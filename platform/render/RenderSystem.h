#pragma once
// The renderer: in the frame's render step it draws every active mesh
// renderer and particle system with the main camera, then the overlays.
// It draws only while the window (or the offscreen target) has a GL context;
// headless runs create no window and draw nothing.
//
// What it draws with (docs/rendering.md): one directional light, ambient light
// and linear fog from RenderSettings; shader kinds Lit, Fading (alpha from
// "_Opaque", drawn blended after every opaque mesh, farthest first) and
// Stretched (texture U times "_ScaleU"); a renderer's property block
// overrides its materials' floats. The steady-state frame allocates nothing.

#include <memory>

#include "platform/core/Engine.h"

namespace cd {

class RenderSystem : public EngineSystem {
 public:
  RenderSystem();
  ~RenderSystem() override;

  void Render() override;
  /// After the other services: the camera has been placed by then.
  int order() const override { return 1000; }

  struct Stats {
    int drawCalls = 0;
    int meshes = 0;  // mesh parts drawn (several to a draw call)
    int triangles = 0;
    int transparent = 0;  // fading meshes drawn
    int particles = 0;
    bool drewScene = false;  // a main camera was found
  };
  /// Figures of the last rendered frame.
  const Stats& stats() const { return stats_; }

  /// Frees the GL objects; the window calls it before its context goes.
  /// The next frame with a context builds them again.
  void ReleaseGpu();

  /// Runs after the scene is drawn, with the context current and the target
  /// bound (the window's overlay frame). Set by the window.
  static void SetOverlayHook(void (*hook)());

  struct Gpu;

 private:
  std::unique_ptr<Gpu> gpu_;
  Stats stats_;
};

}  // namespace cd
