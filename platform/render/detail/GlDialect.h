#pragma once
// Internal to the renderer: the one place that knows which GL it speaks. The
// desktop's is GL 3.3 core, the browser's WebGL2 (OpenGL ES 3.0); the shaders
// are written in what GLSL 3.30 core and GLSL ES 3.00 share, after this header.

namespace cd::detail {

#ifdef __EMSCRIPTEN__
// ES fragment shaders have no default float precision; high everywhere keeps
// the stages' shared uniforms (camera, fog) declared alike.
inline constexpr const char* kGlslHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
// Draws start at vertex 0: ImGui is told to keep every command's vertex offset 0.
inline constexpr bool kGlHasBaseVertex = false;
#else
inline constexpr const char* kGlslHeader = "#version 330 core\n";
inline constexpr bool kGlHasBaseVertex = true;
#endif

}  // namespace cd::detail
