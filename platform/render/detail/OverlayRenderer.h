#pragma once
// Internal to the window: draws ImGui's draw data (the HUD and any ImGui
// window) into the bound target in place of ImGui's own OpenGL renderer, with
// the same vertex layout, blending and clipping, so the pictures match.
//
// The difference is what the software rasteriser is asked to do per pixel:
// the panels and buttons are flat colours that ImGui draws with the font
// atlas's white texel, and they cover far more of the screen than the glyphs.
// Runs of such triangles are drawn with a shader that samples no texture;
// only the triangles that really read a texture sample one.

struct ImDrawData;

namespace cd::detail {

class OverlayRenderer {
 public:
  OverlayRenderer() = default;
  OverlayRenderer(const OverlayRenderer&) = delete;
  OverlayRenderer& operator=(const OverlayRenderer&) = delete;

  /// Builds the programs, buffers and the font atlas texture of the current
  /// ImGui context (and hands ImGui its id). False, with nothing left made,
  /// when a shader does not build.
  bool Create();
  /// Frees the GL objects; the context must still be current.
  void Destroy();

  /// Draws into the bound framebuffer. Leaves blending and scissoring off.
  void Render(const ImDrawData& data);

 private:
  unsigned plain_ = 0, textured_ = 0;  // programs
  int plainProjection_ = -1, texturedProjection_ = -1, texturedSampler_ = -1;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, font_ = 0;
  long long vboBytes_ = 0, iboBytes_ = 0;
};

}  // namespace cd::detail
