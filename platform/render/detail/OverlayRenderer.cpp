/*
 * Draws one frame of ImGui output with two shader programs compiled from the same sources, one
 * that samples a texture and one that only passes the vertex colour through. Create builds the
 * programs, a vertex array with its two buffers, and the font texture, whose GL name it hands to
 * ImGui. Render uploads each draw list into the shared buffers, then cuts every draw command into
 * runs of consecutive triangles that can use the same program. Destroy returns all members to
 * zero, the state in which Render does nothing. All three need the GL context to be current.
 */
#include "platform/render/detail/OverlayRenderer.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/detail/GlDialect.h"

namespace cd::detail {
namespace {

// ImGui's own shaders, less the texture in the plain one.
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec4 vColor;
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
  vColor = aColor;
#ifdef TEXTURED
  vUv = aUv;
#endif
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The TEXTURED guards match those in the vertex source, so vUv is either written and read or
// absent from both stages.
const char* kFragment = R"(
in vec4 vColor;
out vec4 fragColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
void main() {
#ifdef TEXTURED
  fragColor = vColor * texture(uTexture, vUv);
#else
  fragColor = vColor;
#endif
}
)";

// Shaders and programs have separate status and log queries, so the flag picks the pair that fits
// the id. On failure the driver's log, cut to the buffer's 1024 bytes, goes to the error log.
bool Built(GLuint id, bool program, const char* what) {
  GLint ok = 0;
  if (program) {
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
  } else {
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
  }
  if (ok) return true;
  char log[1024] = {};
  if (program) {
    glGetProgramInfoLog(id, sizeof log, nullptr, log);
  } else {
    glGetShaderInfoLog(id, sizeof log, nullptr, log);
  }
  Log::Error(std::string("overlay: the ") + what + " shader does not build: " + log);
  return false;
}

// Returns 0 when any stage fails. The define sits between the header and the body, so the body's
// #ifdef lines see it.
GLuint BuildProgram(bool textured) {
  const char* define = textured ? "#define TEXTURED\n" : "";
  const char* vsParts[] = {kGlslHeader, define, kVertex};
  const char* fsParts[] = {kGlslHeader, define, kFragment};
  GLuint v = glCreateShader(GL_VERTEX_SHADER);
  glShaderSource(v, 3, vsParts, nullptr);
  glCompileShader(v);
  GLuint f = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(f, 3, fsParts, nullptr);
  glCompileShader(f);
  const char* what = textured ? "textured" : "plain";
  GLuint p = 0;
  // The && stops at the first failure: when the vertex shader is broken, only its log is reported.
  if (Built(v, false, what) && Built(f, false, what)) {
    p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    if (!Built(p, true, what)) {
      glDeleteProgram(p);
      p = 0;
    }
  }
  // GL keeps an attached shader alive until its program goes, so deleting here is right after
  // success and failure alike.
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

// A triangle is plain when every corner samples the atlas's white texel: the
// texture then multiplies by exactly one.
bool Plain(const ImDrawVert* vertices, const ImDrawIdx* corners, ImVec2 white) {
  // Exact float comparison works because ImGui copies the white texel's coordinates unchanged into
  // the vertices of flat shapes.
  for (int k = 0; k < 3; ++k) {
    const ImVec2 uv = vertices[corners[k]].uv;
    if (uv.x != white.x || uv.y != white.y) return false;
  }
  return true;
}

}  // namespace

bool OverlayRenderer::Create() {
  // Both variants are built before either is checked, so one run logs the errors of both.
  plain_ = BuildProgram(false);
  textured_ = BuildProgram(true);
  if (!plain_ || !textured_) {
    Destroy();
    return false;
  }
  plainProjection_ = glGetUniformLocation(plain_, "uProjection");
  texturedProjection_ = glGetUniformLocation(textured_, "uProjection");
  texturedSampler_ = glGetUniformLocation(textured_, "uTexture");

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array records this index buffer binding, so Render gets it back by binding vao_
  // alone. The GL_ARRAY_BUFFER binding is not recorded, which is why Render binds vbo_ again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  constexpr auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // The colour is four packed bytes; GL_TRUE normalises them, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);

  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  glGenTextures(1, &font_);
  glBindTexture(GL_TEXTURE_2D, font_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Unpack settings belong to the context, and a row length left by another upload would skew the
  // atlas.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // The GL name travels inside ImTextureID; Render casts it back for binding and compares it to
  // recognise the atlas.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(font_)));
  // Draw lists longer than 64 k vertices come as several offsets into one list.
  if (kGlHasBaseVertex) io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  return true;
}

void OverlayRenderer::Destroy() {
  // ImGui may have been shut down first, and GetIO needs a context.
  if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(ImTextureID{});
  if (font_) glDeleteTextures(1, &font_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (plain_) glDeleteProgram(plain_);
  if (textured_) glDeleteProgram(textured_);
  plain_ = textured_ = vao_ = vbo_ = ibo_ = font_ = 0;
  // New buffers start without storage, so the remembered capacities must drop to zero or Render
  // would skip allocating.
  vboBytes_ = iboBytes_ = 0;
}

void OverlayRenderer::Render(const ImDrawData& data) {
  // Framebuffer pixels: a display size of 800 by 600 at scale 2 gives 1600 by 1200.
  const int fbWidth = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
  const int fbHeight = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
  if (fbWidth <= 0 || fbHeight <= 0 || data.CmdListsCount == 0 || !plain_) return;

  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own source factor so an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
  // 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbWidth, fbHeight);

  const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
  const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
  // Column-major, with y flipped since ImGui counts downwards. For a display from 0 to 600, y = 0
  // maps to 1 and y = 600 to -2 + 1 = -1.
  const float projection[16] = {2.0f / (r - l),    0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1.0f, 0, (r + l) / (l - r),
                                (t + b) / (b - t), 0, 1};
  // Uniforms belong to a program, so each one is bound in turn to receive the projection. The
  // plain one stays bound, and current must start out saying so.
  glUseProgram(textured_);
  glUniformMatrix4fv(texturedProjection_, 1, GL_FALSE, projection);
  glUniform1i(texturedSampler_, 0);
  glUseProgram(plain_);
  glUniformMatrix4fv(plainProjection_, 1, GL_FALSE, projection);
  GLuint current = plain_;
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);

  const ImVec2 clipOff = data.DisplayPos, clipScale = data.FramebufferScale;
  const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    const auto vtxBytes = static_cast<long long>(list.VtxBuffer.Size) * static_cast<long long>(sizeof(ImDrawVert));
    const auto idxBytes = static_cast<long long>(list.IdxBuffer.Size) * static_cast<long long>(sizeof(ImDrawIdx));
    // Buffers only grow and are reused by every list. An empty list asks for 0 bytes and allocates
    // nothing.
    if (vtxBytes > vboBytes_) {
      vboBytes_ = vtxBytes;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
    }
    if (idxBytes > iboBytes_) {
      iboBytes_ = idxBytes;
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vtxBytes), list.VtxBuffer.Data);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(idxBytes), list.IdxBuffer.Data);

    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        // No overlay of ours installs one; ImGui's reset marker needs nothing
        // here since the state is set once above and never changed.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
        continue;
      }
      const float x0 = (cmd.ClipRect.x - clipOff.x) * clipScale.x, y0 = (cmd.ClipRect.y - clipOff.y) * clipScale.y;
      const float x1 = (cmd.ClipRect.z - clipOff.x) * clipScale.x, y1 = (cmd.ClipRect.w - clipOff.y) * clipScale.y;
      if (x1 <= x0 || y1 <= y0) continue;
      // GL measures the scissor box from the bottom edge: with a height of 1200, a clip from y0 =
      // 100 to y1 = 300 starts at 900 and is 200 high.
      glScissor(static_cast<int>(x0), static_cast<int>(static_cast<float>(fbHeight) - y1), static_cast<int>(x1 - x0),
                static_cast<int>(y1 - y0));
      const auto texture = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID()));
      glBindTexture(GL_TEXTURE_2D, texture);
      const bool fromAtlas = cmd.GetTexID() == atlas;
      // Indices count from the command's own first vertex; the draw call below passes the same
      // offset as its base vertex.
      const ImDrawVert* vertices = list.VtxBuffer.Data + cmd.VtxOffset;
      const ImDrawIdx* indices = list.IdxBuffer.Data + cmd.IdxOffset;
      // Runs of plain and textured triangles, each drawn with its own shader.
      for (unsigned start = 0; start + 2 < cmd.ElemCount;) {
        // The white texel's coordinates mean something only in the atlas, so triangles with
        // another texture always count as textured.
        const bool plain = fromAtlas && Plain(vertices, indices + start, white);
        // Runs keep the triangle order, which blending depends on. Plain, plain, textured, plain
        // becomes the index ranges 0-6, 6-9 and 9-12, three draws.
        unsigned end = start + 3;
        while (end + 2 < cmd.ElemCount && (fromAtlas && Plain(vertices, indices + end, white)) == plain) end += 3;
        const GLuint wanted = plain ? plain_ : textured_;
        // current carries over between commands and lists, so the program is switched only when
        // the kind of run changes.
        if (wanted != current) {
          current = wanted;
          glUseProgram(current);
        }
        // With an index buffer bound, the pointer argument is a byte offset: IdxOffset 30 and
        // start 6 with 2-byte indices give 72.
        glDrawElementsBaseVertex(
            GL_TRIANGLES, static_cast<GLsizei>(end - start), kIndexType,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(cmd.IdxOffset + start) * sizeof(ImDrawIdx)),
            static_cast<GLint>(cmd.VtxOffset));
        start = end;
      }
    }
  }
  // Unbound so that a later index buffer binding elsewhere does not alter this vertex array.
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

}  // namespace cd::detail
