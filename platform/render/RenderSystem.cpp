#include "platform/render/RenderSystem.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#define GLM_FORCE_LEFT_HANDED
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Asset.h"
#include "platform/core/DataFile.h"
#include "platform/core/EngineLocal.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/render/detail/GlDialect.h"
#include "platform/render/detail/MipChain.h"
#include "platform/render/detail/Stb.h"

namespace cd {
namespace {

// The engine's window draws its overlay through this after the scene.
struct OverlayHook {
  // Stays null until SetOverlayHook is called, and Render then skips the call.
  void (*draw)() = nullptr;
};

// Names looked up in every material and property block; made once so that the
// lookups build no strings.
const std::string& OpaqueName() {
  static const std::string s = "_Opaque";
  return s;
}
const std::string& ScaleUName() {
  static const std::string s = "_ScaleU";
  return s;
}

// One draw call covers every instance of a mesh part in one material: each
// instance brings its own model and normal matrices and texture scale.
//
// The software rasteriser spends most of a frame on the pixels of these
// meshes, and its cost grows with every value interpolated across a triangle
// and every operation per pixel, so the vertices do all they can:
// - colour x light is worked out per vertex (exact on the flat faces of boxes
//   and planes, smooth on spheres and capsules);
// - fog goes by depth along the view, which interpolates exactly, as a
//   visibility that the pixel only clamps;
// - FLAT builds, for mesh parts whose every triangle has one normal, pass the
//   lit colour without interpolation (the same value on all three corners);
// - TEXTURED builds alone sample a texture: the rasteriser would run a uniform
//   branch's fetch on every pixel whichever way it went.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec2 iUvScale;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uColor;
uniform int uFogOn;
uniform float uFogEnd;
uniform float uFogScale;  // 1 / (end - start)
#ifdef FLAT
flat out vec3 vLit;
#else
out vec3 vLit;
#endif
out float vVisible;  // 1 clear .. 0 only fog; clamped per pixel
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
  vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
  vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
  vLit = uColor * (uAmbient + uLightColor * max(dot(n, -uLightDirection), 0.0));
  float depth = dot(world.xyz - uCameraPosition, uCameraForward);
  vVisible = uFogOn == 0 ? 1.0 : (uFogEnd - depth) * uFogScale;
#ifdef TEXTURED
  vUv = aUv * iUvScale;
#endif
  gl_Position = uViewProjection * world;
}
)";

// Floats of one mesh instance: model matrix, normal matrix, texture scale.
constexpr int kInstanceFloats = 16 + 9 + 2;

// Shared by meshes and particles: linear fog by distance from the camera.
const char* kFogFunction = R"(
uniform vec3 uCameraPosition;
uniform int uFogOn;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
vec3 ApplyFog(vec3 colour, vec3 world) {
  if (uFogOn == 0) return colour;
  float d = distance(world, uCameraPosition);
  float visible = clamp((uFogEnd - d) / max(uFogEnd - uFogStart, 1e-4), 0.0, 1.0);
  return mix(uFogColor, colour, visible);
}
)";

const char* kMeshFragment = R"(
#ifdef FLAT
flat in vec3 vLit;
#else
in vec3 vLit;
#endif
in float vVisible;
uniform float uAlpha;
uniform vec3 uFogColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
out vec4 fragColor;
void main() {
#ifdef TEXTURED
  vec4 texel = texture(uTexture, vUv);
  fragColor = vec4(mix(uFogColor, vLit * texel.rgb, clamp(vVisible, 0.0, 1.0)), uAlpha * texel.a);
#else
  fragColor = vec4(mix(uFogColor, vLit, clamp(vVisible, 0.0, 1.0)), uAlpha);
#endif
}
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec3 vWorld;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec3 world = aCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aCentreSize.w;
  vWorld = world;
  vCorner = aCorner;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The limit 0.25 is 0.5 squared, so the disc just touches the edges of the quad. This source has
// no version line and calls ApplyFog, so both must be placed before it when the shader is put
// together.
const char* kParticleFragment = R"(
in vec3 vWorld;
in vec2 vCorner;
in vec4 vColor;
uniform int uRound;
out vec4 fragColor;
void main() {
  if (uRound != 0 && dot(vCorner, vCorner) > 0.25) discard;
  fragColor = vec4(ApplyFog(vColor.rgb, vWorld), vColor.a);
}
)";

// Logs the driver's message when a shader does not compile or a program does
// not link (status and log are read alike for both, through their own calls).
void ReportFailure(GLuint id, GLenum status, PFNGLGETSHADERIVPROC getStatus, PFNGLGETSHADERINFOLOGPROC getLog,
                   const char* step) {
  GLint ok = 0;
  getStatus(id, status, &ok);
  if (ok) return;
  // A longer message is cut to fit and still ends in a zero.
  char log[2048];
  getLog(id, sizeof log, nullptr, log);
  Log::Error(std::string("renderer: shader does not ") + step + ": " + log);
}

// GL joins the sources in the order given, which lets shaders share pieces; the null length array
// means that each string ends at its zero. A failed compile is logged and the id is returned all
// the same, so the link that follows fails and is logged as well.
GLuint Compile(GLenum kind, std::initializer_list<const char*> sources) {
  GLuint shader = glCreateShader(kind);
  std::vector<const char*> parts(sources);
  glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
  glCompileShader(shader);
  ReportFailure(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "compile");
  return shader;
}

GLuint Link(std::initializer_list<const char*> vertex, std::initializer_list<const char*> fragment) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is just marked here; GL frees it when the program that holds it is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  ReportFailure(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "link");
  return program;
}

// Where one program keeps its fog uniforms. Locations differ from program to program, so the mesh
// and particle programs each have their own set. A name the program does not use gets -1, which
// the glUniform calls ignore.
struct FogUniforms {
  GLint cameraPosition, fogOn, fogColor, fogStart, fogEnd;
  void Find(GLuint p) {
    cameraPosition = glGetUniformLocation(p, "uCameraPosition");
    fogOn = glGetUniformLocation(p, "uFogOn");
    fogColor = glGetUniformLocation(p, "uFogColor");
    fogStart = glGetUniformLocation(p, "uFogStart");
    fogEnd = glGetUniformLocation(p, "uFogEnd");
  }
  // Writes to the program in use, so glUseProgram must come first.
  void Set(const glm::vec3& camera) const {
    glUniform3fv(cameraPosition, 1, glm::value_ptr(camera));
    Color c = RenderSettings::FogColor();
    glUniform1i(fogOn, RenderSettings::FogEnabled() ? 1 : 0);
    glUniform3f(fogColor, c.r, c.g, c.b);
    glUniform1f(fogStart, RenderSettings::FogStart());
    glUniform1f(fogEnd, RenderSettings::FogEnd());
  }
};

// One build of the mesh shader and where its uniforms are.
struct MeshProgram {
  GLuint id = 0;
  GLint viewProjection = -1, cameraPosition = -1, cameraForward = -1, color = -1, alpha = -1, texture = -1,
        lightDirection = -1, lightColor = -1, ambient = -1, fogOn = -1, fogColor = -1, fogEnd = -1, fogScale = -1;

  void Build(bool textured, bool flat) {
    const char* defines =
        textured ? (flat ? "#define TEXTURED\n#define FLAT\n" : "#define TEXTURED\n") : (flat ? "#define FLAT\n" : "");
    id = Link({detail::kGlslHeader, defines, kMeshVertex}, {detail::kGlslHeader, defines, kMeshFragment});
    viewProjection = glGetUniformLocation(id, "uViewProjection");
    cameraPosition = glGetUniformLocation(id, "uCameraPosition");
    cameraForward = glGetUniformLocation(id, "uCameraForward");
    color = glGetUniformLocation(id, "uColor");
    alpha = glGetUniformLocation(id, "uAlpha");
    texture = glGetUniformLocation(id, "uTexture");
    lightDirection = glGetUniformLocation(id, "uLightDirection");
    lightColor = glGetUniformLocation(id, "uLightColor");
    ambient = glGetUniformLocation(id, "uAmbient");
    fogOn = glGetUniformLocation(id, "uFogOn");
    fogColor = glGetUniformLocation(id, "uFogColor");
    fogEnd = glGetUniformLocation(id, "uFogEnd");
    fogScale = glGetUniformLocation(id, "uFogScale");
  }

  // What stays the same for every mesh of the frame.
  void SetFrame(const glm::mat4& viewProjection_, const glm::vec3& eye, const glm::vec3& forward) const {
    glUseProgram(id);
    glUniformMatrix4fv(viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection_));
    Vector3 light = RenderSettings::LightDirection();
    Color lightColour = RenderSettings::LightColor(), ambientColour = RenderSettings::Ambient();
    glUniform3f(lightDirection, light.x, light.y, light.z);
    glUniform3f(lightColor, lightColour.r, lightColour.g, lightColour.b);
    glUniform3f(ambient, ambientColour.r, ambientColour.g, ambientColour.b);
    if (texture >= 0) glUniform1i(texture, 0);
    glUniform3fv(cameraPosition, 1, glm::value_ptr(eye));
    glUniform3fv(cameraForward, 1, glm::value_ptr(forward));
    const Color fog = RenderSettings::FogColor();
    glUniform1i(fogOn, RenderSettings::FogEnabled() ? 1 : 0);
    glUniform3f(fogColor, fog.r, fog.g, fog.b);
    glUniform1f(fogEnd, RenderSettings::FogEnd());
    glUniform1f(fogScale, 1.0f / std::max(RenderSettings::FogEnd() - RenderSettings::FogStart(), 1e-4f));
  }
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  const MeshData* data = nullptr;
  std::vector<bool> flatParts;  // every triangle of the part has one normal
};

// Flat parts draw with the FLAT build of the mesh shader: their lit colour is
// the same on all three corners of every triangle.
bool IsFlat(const MeshData& data, const MeshData::Part& part) {
  for (std::uint32_t i = part.firstIndex; i + 2 < part.firstIndex + part.indexCount; i += 3) {
    const Vector3 n = data.vertices[data.indices[i]].normal;
    for (std::uint32_t k = 1; k < 3; ++k) {
      const Vector3 m = data.vertices[data.indices[i + k]].normal;
      if (m.x != n.x || m.y != n.y || m.z != n.z) return false;
    }
  }
  return true;
}

// Builds translation * rotation * scale, so a point is scaled first, then turned, then moved. The
// glm quaternion constructor takes w first.
glm::mat4 LocalMatrix(const GameObject& go) {
  Vector3 p = go.localPosition();
  Quaternion q = go.localRotation();
  Vector3 s = go.localScale();
  glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, p.z));
  m *= glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
  return glm::scale(m, glm::vec3(s.x, s.y, s.z));
}

// Multiplies each ancestor's matrix on the left, up to the root. A child at x = 1 under a parent
// at x = 5 with scale 2 ends up at x = 7. Nothing is cached, so a deep hierarchy is walked again
// for each renderer on each frame.
glm::mat4 WorldMatrix(const GameObject& go) {
  glm::mat4 m = LocalMatrix(go);
  for (const GameObject* p = go.parent(); p; p = p->parent()) m = LocalMatrix(*p) * m;
  return m;
}

glm::vec3 ToGlm(Vector3 v) { return {v.x, v.y, v.z}; }

}  // namespace

struct RenderSystem::Gpu {
  // By (textured ? 2 : 0) + (flat ? 1 : 0).
  MeshProgram meshPrograms[4];
  const MeshProgram& ProgramFor(bool textured, bool flat) const {
    return meshPrograms[(textured ? 2 : 0) + (flat ? 1 : 0)];
  }
  GLuint meshInstanceVbo = 0;
  std::size_t meshInstanceCapacity = 0;  // in instances
  std::vector<float> meshInstances;      // kInstanceFloats an instance

  GLuint particleProgram = 0;
  struct {
    GLint viewProjection, cameraRight, cameraUp, round;
  } particle{};
  FogUniforms particleFog{};
  GLuint particleVao = 0, quadVbo = 0, instanceVbo = 0;
  std::size_t instanceCapacity = 0;  // in particles

  // The size must agree with the list of names in CreateGpu.
  GpuMesh meshes[5];
  GLuint checker = 0;
  std::unordered_map<std::string, GLuint> textures;  // path -> texture (0: could not be read)

  struct Item {
    const MeshRenderer* renderer;
    const GpuMesh* mesh;
    const Material* material;
    std::uint32_t firstIndex, indexCount;
    glm::mat4 model;
    float alpha;
    float scaleU;
    float depth;
    bool mirrored;
    bool flat;
    // Items that share all of these are drawn by one instanced call.
    bool SameBatch(const Item& o) const {
      // A batch takes its colour, texture and winding from its first item, so these must be equal
      // throughout. The model matrix and scaleU travel with each instance and may differ.
      return mesh == o.mesh && firstIndex == o.firstIndex && material == o.material && mirrored == o.mirrored;
    }
    // Sorts by address, which means nothing in itself but puts items of the same batch side by
    // side. It has to compare the same fields as SameBatch, or a batch would fall apart into
    // several draws.
    bool BatchBefore(const Item& o) const {
      if (material != o.material) return material < o.material;
      if (mesh != o.mesh) return mesh < o.mesh;
      if (firstIndex != o.firstIndex) return firstIndex < o.firstIndex;
      return mirrored < o.mirrored;
    }
  };
  std::vector<Item> opaque, transparent;
  std::vector<float> instances;  // 8 floats a particle

  // Compares addresses, since Primitive returns the same object for a name each time. The check on
  // m.data keeps an unknown name, for which Primitive returns nullptr, from matching a mesh that
  // was not built.
  const GpuMesh* MeshFor(const std::string& name) const {
    for (const GpuMesh& m : meshes) {
      if (m.data && m.data == Meshes::Primitive(name)) return &m;
    }
    return nullptr;
  }
};

namespace {

// Points the instance attributes of the bound mesh VAO at the instance buffer,
// starting at instance `first` (GL 3.3 has no base instance for draws).
void PointInstances(std::size_t first) {
  // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at that moment, so the
  // instance buffer must be bound as well as the VAO.
  constexpr auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
  // An instance takes 27 floats, or 108 bytes, so instance 3 starts at byte 324. Within it the
  // model matrix starts at float 0, the normal matrix at 16 and the texture scale at 25, as
  // AppendInstance writes them.
  const std::size_t base = first * kInstanceFloats * sizeof(float);
  auto at = [&](int floats) {
    return reinterpret_cast<void*>(base + static_cast<std::size_t>(floats) * sizeof(float));
  };
  // A matrix fills one attribute per column: locations 3 to 6 here and 7 to 9 for the normal
  // matrix.
  for (int c = 0; c < 4; ++c) glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride, at(4 * c));
  for (int c = 0; c < 3; ++c) glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride, at(16 + 3 * c));
  glVertexAttribPointer(10, 2, GL_FLOAT, GL_FALSE, stride, at(25));
}

void BuildMesh(GpuMesh& out, const MeshData* data, GLuint instanceVbo) {
  out.data = data;
  for (const MeshData::Part& part : data->parts) out.flatParts.push_back(IsFlat(*data, part));
  glGenVertexArrays(1, &out.vao);
  glBindVertexArray(out.vao);
  glGenBuffers(1, &out.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, out.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->vertices.size() * sizeof(MeshVertex)),
               data->vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &out.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->indices.size() * sizeof(std::uint32_t)),
               data->indices.data(), GL_STATIC_DRAW);
  constexpr auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  for (GLuint a = 3; a <= 10; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  PointInstances(0);
  glBindVertexArray(0);
}

// Appends one instance's floats: model, normal matrix, texture scale.
void AppendInstance(std::vector<float>& out, const glm::mat4& model, float scaleU) {
  // The inverse transpose keeps normals at right angles to a surface scaled unevenly: scale (2, 1,
  // 1) gives a normal matrix of (0.5, 1, 1). The shader normalizes the result.
  const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
  const float* m = glm::value_ptr(model);
  const float* n = glm::value_ptr(normal);
  out.insert(out.end(), m, m + 16);
  out.insert(out.end(), n, n + 9);
  out.push_back(scaleU);
  // V is left unscaled. This is the last of the 27 floats, so a change here must go with
  // kInstanceFloats and PointInstances.
  out.push_back(1.0f);
}

GLuint UploadTexture(const unsigned char* rgba, int w, int h) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Every level down to 1 x 1, from our own box filter (not glGenerateMipmap:
  // see detail/MipChain.h).
  std::vector<std::uint8_t> level, next;
  for (int i = 1; w > 1 || h > 1; ++i) {
    detail::HalveImage(i == 1 ? rgba : level.data(), w, h, next);
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    level.swap(next);
    glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return tex;
}

// Two cells across the texture in each direction: on a unit face it shows a
// 2 x 2 board, so a stretch along U is easy to see.
GLuint MakeChecker() {
  constexpr int kSize = 64, kCell = 32;
  std::vector<unsigned char> px(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Pixel (40, 10) is in cell (1, 0); the sum is odd, so it gets the darker grey.
      bool light = ((x / kCell) + (y / kCell)) % 2 == 0;
      unsigned char v = light ? 255 : 150;
      unsigned char* p = &px[(y * kSize + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  return UploadTexture(px.data(), kSize, kSize);
}

GLuint LoadTextureFile(const std::string& path) {
  std::string full = AssetCache::Root() + "/" + path;
  // Read as any data file (a regular file under the size limit), and its
  // size checked from the header before a pixel is decoded: a small file may
  // declare a picture of gigabytes.
  std::string bytes, why;
  int w = 0, h = 0, channels = 0;
  auto refuse = [&](const std::string& reason) {
    Log::Warning("renderer: cannot read the texture 'assets/" + path + "': " + reason + "; drawing without it");
    return 0u;
  };
  if (!DataFile::Read(full, bytes, why)) return refuse(why);
  const auto* encoded = reinterpret_cast<const unsigned char*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  if (!stbi_info_from_memory(encoded, length, &w, &h, &channels)) return refuse(stbi_failure_reason());
  if (w > Material::kMaxTextureSize || h > Material::kMaxTextureSize) {
    return refuse(std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " +
                  std::to_string(Material::kMaxTextureSize) + " x " + std::to_string(Material::kMaxTextureSize) +
                  " a texture may have");
  }
  unsigned char* data = stbi_load_from_memory(encoded, length, &w, &h, &channels, 4);
  if (!data) return refuse(stbi_failure_reason());
  // Image files store the top row first; GL wants the bottom row first.
  std::vector<unsigned char> flipped(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    std::copy_n(data + static_cast<std::size_t>(h - 1 - y) * w * 4, static_cast<std::size_t>(w) * 4,
                flipped.data() + static_cast<std::size_t>(y) * w * 4);
  }
  stbi_image_free(data);
  return UploadTexture(flipped.data(), w, h);
}

std::unique_ptr<RenderSystem::Gpu> CreateGpu() {
  auto gpu = std::make_unique<RenderSystem::Gpu>();
  RenderSystem::Gpu& g = *gpu;
  for (int i = 0; i < 4; ++i) g.meshPrograms[i].Build(i >= 2, i % 2 == 1);

  g.particleProgram =
      Link({detail::kGlslHeader, kParticleVertex}, {detail::kGlslHeader, kFogFunction, kParticleFragment});
  GLuint pp = g.particleProgram;
  g.particle.viewProjection = glGetUniformLocation(pp, "uViewProjection");
  g.particle.cameraRight = glGetUniformLocation(pp, "uCameraRight");
  g.particle.cameraUp = glGetUniformLocation(pp, "uCameraUp");
  g.particle.round = glGetUniformLocation(pp, "uRound");
  g.particleFog.Find(pp);

  glGenBuffers(1, &g.meshInstanceVbo);
  const char* names[5] = {"box", "plane", "sphere", "capsule", "cylinder"};
  for (int i = 0; i < 5; ++i) BuildMesh(g.meshes[i], Meshes::Primitive(names[i]), g.meshInstanceVbo);

  // One unit quad, instanced once per particle.
  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenVertexArrays(1, &g.particleVao);
  glBindVertexArray(g.particleVao);
  glGenBuffers(1, &g.quadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &g.instanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
  glVertexAttribDivisor(2, 1);
  glBindVertexArray(0);

  g.checker = MakeChecker();
  g.opaque.reserve(1024);
  g.transparent.reserve(256);
  g.instances.reserve(8 * 1024);
  g.meshInstances.reserve(kInstanceFloats * 1024);
  return gpu;
}

void DestroyGpu(RenderSystem::Gpu& g) {
  for (const MeshProgram& p : g.meshPrograms) glDeleteProgram(p.id);
  glDeleteProgram(g.particleProgram);
  for (GpuMesh& m : g.meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  glDeleteVertexArrays(1, &g.particleVao);
  glDeleteBuffers(1, &g.quadVbo);
  glDeleteBuffers(1, &g.instanceVbo);
  glDeleteBuffers(1, &g.meshInstanceVbo);
  glDeleteTextures(1, &g.checker);
  for (auto& [path, tex] : g.textures) {
    if (tex) glDeleteTextures(1, &tex);
  }
}

// Returns 0 for "draw without a texture". A file is read when a draw first needs it, in the middle
// of that frame. The checker is kept outside the map, so DestroyGpu deletes it separately.
GLuint TextureFor(RenderSystem::Gpu& g, const std::string& name) {
  if (name.empty()) return 0;
  if (name == Material::kCheckerTexture) return g.checker;
  auto it = g.textures.find(name);
  if (it != g.textures.end()) return it->second;
  GLuint tex = LoadTextureFile(name);  // once per path; a failure is remembered too
  g.textures.emplace(name, tex);
  return tex;
}

// A float of a renderer: its property block first, then the material.
float FloatOf(const MeshRenderer& r, const Material& m, const std::string& name, float fallback) {
  // The block wins, so one renderer can have its own value while it shares the material and stays
  // in the same batch.
  const auto& block = r.propertyBlock().floats();
  if (auto it = block.find(name); it != block.end()) return it->second;
  const auto& own = m.floats();
  if (auto it = own.find(name); it != own.end()) return it->second;
  return fallback;
}

}  // namespace

RenderSystem::RenderSystem() = default;

RenderSystem::~RenderSystem() { ReleaseGpu(); }

void RenderSystem::SetOverlayHook(void (*hook)()) { EngineLocal<OverlayHook>().draw = hook; }

void RenderSystem::ReleaseGpu() {
  // Makes a second release harmless, such as an explicit one followed by the destructor.
  if (!gpu_) return;
  // Without a context the objects went with it; only the handles remain.
  if (Window::IsOpen()) DestroyGpu(*gpu_);
  gpu_.reset();
}

void RenderSystem::Render() {
  stats_ = {};
  if (!Window::IsOpen()) return;
  if (!gpu_) gpu_ = CreateGpu();
  Gpu& g = *gpu_;

  const int width = Screen::width(), height = Screen::height();
  glBindFramebuffer(GL_FRAMEBUFFER, Window::Framebuffer());
  glViewport(0, 0, width, height);

  Camera* camera = Camera::main();
  Color clear = camera ? camera->background : Color(0.05f, 0.05f, 0.05f);
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (camera) {
    stats_.drewScene = true;
    const GameObject& eye = *camera->gameObject();
    const glm::vec3 eyePos = ToGlm(eye.position());
    const Quaternion eyeRot = eye.rotation();
    const glm::vec3 forward = ToGlm(eyeRot * Vector3::forward());
    const glm::vec3 up = ToGlm(eyeRot * Vector3::up());
    const glm::vec3 right = ToGlm(eyeRot * Vector3::right());
    const float nearClip = std::max(1e-3f, camera->nearClip);
    const float farClip = std::max(nearClip * 1.001f, camera->farClip);
    const float fov = glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f));
    const glm::mat4 view = glm::lookAtLH(eyePos, eyePos + forward, up);
    const glm::mat4 projection = glm::perspectiveLH_NO(fov, camera->aspect(), nearClip, farClip);
    const glm::mat4 viewProjection = projection * view;

    // Gather: every visible renderer part, opaque and fading apart.
    g.opaque.clear();
    g.transparent.clear();
    for (const MeshRenderer* r : MeshRenderer::All()) {
      if (!r->visible || !r->isActiveAndEnabled() || r->destroyRequested()) continue;
      const auto& slots = r->sharedMaterials();
      if (slots.empty()) continue;
      const GpuMesh* mesh = g.MeshFor(r->mesh);
      if (!mesh) continue;
      const glm::mat4 model = WorldMatrix(*r->gameObject());
      const glm::vec3 centre(model[3]);
      const float depth = glm::dot(centre - eyePos, forward);
      const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
      const auto& parts = mesh->data->parts;
      for (std::size_t i = 0; i < parts.size(); ++i) {
        const Material* m = slots[std::min(i, slots.size() - 1)].get();
        if (!m) continue;
        Gpu::Item item{r,    mesh,  m,        parts[i].firstIndex, parts[i].indexCount, model, 1.0f,
                       1.0f, depth, mirrored, mesh->flatParts[i]};
        if (m->shader == ShaderKind::Stretched) item.scaleU = FloatOf(*r, *m, ScaleUName(), 1.0f);
        if (m->shader == ShaderKind::Fading) {
          item.alpha = std::clamp(FloatOf(*r, *m, OpaqueName(), 1.0f), 0.0f, 1.0f) * m->color.a;
          if (item.alpha > 0.0f) g.transparent.push_back(item);
        } else {
          g.opaque.push_back(item);
        }
      }
    }
    // Farthest first, so nearer fading walls blend over farther ones.
    std::sort(g.transparent.begin(), g.transparent.end(),
              [](const Gpu::Item& a, const Gpu::Item& b) { return a.depth > b.depth; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glActiveTexture(GL_TEXTURE0);
    for (const MeshProgram& p : g.meshPrograms) p.SetFrame(viewProjection, eyePos, forward);
    const MeshProgram* program = &g.meshPrograms[3];  // the last one set up is in use

    // Opaque parts in batches of one mesh part and material, nearest first in
    // each batch so that the depth test spares the rasteriser the hidden
    // pixels; fading ones one by one, farthest first. All instance data goes up
    // in one upload.
    std::sort(g.opaque.begin(), g.opaque.end(), [](const Gpu::Item& a, const Gpu::Item& b) {
      return a.SameBatch(b) ? a.depth < b.depth : a.BatchBefore(b);
    });
    g.meshInstances.clear();
    for (const Gpu::Item& item : g.opaque) AppendInstance(g.meshInstances, item.model, item.scaleU);
    for (const Gpu::Item& item : g.transparent) AppendInstance(g.meshInstances, item.model, item.scaleU);
    glBindBuffer(GL_ARRAY_BUFFER, g.meshInstanceVbo);
    const std::size_t instanceCount = g.opaque.size() + g.transparent.size();
    if (instanceCount > g.meshInstanceCapacity) {
      g.meshInstanceCapacity = std::max(instanceCount, g.meshInstanceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.meshInstanceCapacity * kInstanceFloats * sizeof(float)),
                   nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(g.meshInstances.size() * sizeof(float)),
                    g.meshInstances.data());

    // Draws `count` instances of the item's part, starting at instance `first`.
    auto draw = [&](const Gpu::Item& item, std::size_t first, std::size_t count) {
      // A mirrored object (negative scale) turns its triangles round.
      glFrontFace(item.mirrored ? GL_CCW : GL_CW);
      const GLuint tex = TextureFor(g, item.material->texture);
      if (const MeshProgram* wanted = &g.ProgramFor(tex != 0, item.flat); wanted != program) {
        program = wanted;
        glUseProgram(program->id);
      }
      const Color& c = item.material->color;
      glUniform3f(program->color, c.r, c.g, c.b);
      // A fading material's own alpha is already in the item's.
      glUniform1f(program->alpha, (item.material->shader == ShaderKind::Fading ? 1.0f : c.a) * item.alpha);
      if (tex) glBindTexture(GL_TEXTURE_2D, tex);
      glBindVertexArray(item.mesh->vao);
      PointInstances(first);
      glDrawElementsInstanced(
          GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
          reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.firstIndex) * sizeof(std::uint32_t)),
          static_cast<GLsizei>(count));
      ++stats_.drawCalls;
      stats_.meshes += static_cast<int>(count);
      stats_.triangles += static_cast<int>(item.indexCount / 3 * count);
    };

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (std::size_t i = 0; i < g.opaque.size();) {
      std::size_t end = i + 1;
      while (end < g.opaque.size() && g.opaque[end].SameBatch(g.opaque[i])) ++end;
      draw(g.opaque[i], i, end - i);
      i = end;
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (std::size_t i = 0; i < g.transparent.size(); ++i) draw(g.transparent[i], g.opaque.size() + i, 1);
    stats_.transparent = static_cast<int>(g.transparent.size());

    // Particles: camera-facing quads, blended, after every mesh.
    glDisable(GL_CULL_FACE);
    glUseProgram(g.particleProgram);
    glUniformMatrix4fv(g.particle.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(g.particle.cameraRight, 1, glm::value_ptr(right));
    glUniform3fv(g.particle.cameraUp, 1, glm::value_ptr(up));
    g.particleFog.Set(eyePos);
    glBindVertexArray(g.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    for (const ParticleSystem* ps : ParticleSystem::All()) {
      if (!ps->isActiveAndEnabled() || ps->destroyRequested() || ps->particles().empty()) continue;
      g.instances.clear();
      for (const auto& p : ps->particles()) {
        Color c = ps->ColorOf(p);
        g.instances.insert(g.instances.end(), {p.position.x, p.position.y, p.position.z, ps->size, c.r, c.g, c.b, c.a});
      }
      const std::size_t count = ps->particles().size();
      if (count > g.instanceCapacity) {
        g.instanceCapacity = std::max(count, g.instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instanceCapacity * 8 * sizeof(float)), nullptr,
                     GL_STREAM_DRAW);
      }
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * 8 * sizeof(float)), g.instances.data());
      glUniform1i(g.particle.round, ps->round ? 1 : 0);
      glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(count));
      ++stats_.drawCalls;
      stats_.particles += static_cast<int>(count);
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  if (auto draw = EngineLocal<OverlayHook>().draw) draw();
}

}  // namespace cd
