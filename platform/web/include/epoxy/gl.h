#pragma once
// The browser build's stand-in for libepoxy (found first on its include path,
// cmake/Web.cmake): the page's WebGL2 context, through Emscripten's OpenGL ES
// 3.0 headers, needs no function loading. The renderer uses only what GL 3.3
// core and ES 3.0 share; platform/render/detail/GlDialect.h holds the rest of
// the difference (shader headers, base-vertex draws).

#include <GLES3/gl3.h>

// A WebGL2 context does all the renderer asks of GL 3.3 core.
inline int epoxy_gl_version() { return 33; }

// ES 3.0 has no base-vertex draws; GlDialect.h keeps every base at 0 there.
inline void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint) {
  glDrawElements(mode, count, type, indices);
}
