#include "platform/render/Mesh.h"

#include <cmath>
#include <string>

#include "platform/math/Mathf.h"

namespace cd {
namespace {

constexpr int kSegments = 24;  // around the y axis
constexpr int kRings = 12;     // pole to pole on a sphere

class Builder {
 public:
  explicit Builder(MeshData& mesh) : mesh_(mesh) {}

  std::uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
    mesh_.vertices.push_back({p, n, uv});
    return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
  }

  // Keeps every triangle clockwise seen from outside whatever order the
  // generator produced it in: the renderer culls the other side.
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const MeshVertex& va = mesh_.vertices[a];
    const MeshVertex& vb = mesh_.vertices[b];
    const MeshVertex& vc = mesh_.vertices[c];
    Vector3 faceNormal = Vector3::Cross(vb.position - va.position, vc.position - va.position);
    if (faceNormal.sqrMagnitude() < 1e-12f) return;  // degenerate (at a pole)
    Vector3 outward = va.normal + vb.normal + vc.normal;
    if (Vector3::Dot(faceNormal, outward) < 0) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }

  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  void BeginPart() { partStart_ = static_cast<std::uint32_t>(mesh_.indices.size()); }
  void EndPart() {
    auto end = static_cast<std::uint32_t>(mesh_.indices.size());
    mesh_.parts.push_back({partStart_, end - partStart_});
  }

 private:
  MeshData& mesh_;
  std::uint32_t partStart_ = 0;
};

// A face of the unit box: its normal and the axes U and V run along. U runs
// along z wherever a face shows z, so that stretching an object along z and
// scaling U by the same factor keeps the texture's squares square.
struct BoxFace {
  Vector3 normal, u, v;
};

void BoxFaceQuad(Builder& b, const BoxFace& f) {
  Vector3 c = f.normal * 0.5f;
  Vector3 u = f.u * 0.5f, v = f.v * 0.5f;
  auto p0 = b.Vertex(c - u - v, f.normal, {0, 0});
  auto p1 = b.Vertex(c + u - v, f.normal, {1, 0});
  auto p2 = b.Vertex(c + u + v, f.normal, {1, 1});
  auto p3 = b.Vertex(c - u + v, f.normal, {0, 1});
  b.Quad(p0, p1, p2, p3);
}

MeshData MakeBox() {
  MeshData m;
  Builder b(m);
  const Vector3 X = Vector3::right(), Y = Vector3::up(), Z = Vector3::forward();
  b.BeginPart();
  BoxFaceQuad(b, {Y, Z, X});
  b.EndPart();
  b.BeginPart();
  BoxFaceQuad(b, {-Y, Z, X});
  BoxFaceQuad(b, {X, Z, Y});
  BoxFaceQuad(b, {-X, Z, Y});
  BoxFaceQuad(b, {Z, X, Y});
  BoxFaceQuad(b, {-Z, X, Y});
  b.EndPart();
  return m;
}

MeshData MakePlane() {
  MeshData m;
  Builder b(m);
  b.BeginPart();
  BoxFaceQuad(b, {Vector3::up(), Vector3::forward(), Vector3::right()});
  b.EndPart();
  // The plane sits at y = 0, not at the top of a unit box.
  for (auto& v : m.vertices) v.position.y = 0;
  return m;
}

Vector3 Around(float angle, float radius, float y) { return {std::sin(angle) * radius, y, std::cos(angle) * radius}; }

// A sphere of radius 0.5 whose two halves are pulled apart by `stretch` along
// y: 0 gives the sphere, 1 the capsule of height 2.
MeshData MakeRounded(float stretch) {
  MeshData m;
  Builder b(m);
  b.BeginPart();
  const int rings = kRings + (kRings % 2);  // an even count puts a ring on the equator
  std::vector<std::uint32_t> previous, current;
  for (int ring = 0; ring <= rings + 1; ++ring) {
    // Ring rings/2 appears twice: once for each half, so the side of a capsule
    // is a straight band between them.
    int r = ring <= rings / 2 ? ring : ring - 1;
    float lat = Mathf::Pi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the top pole
    float y = std::cos(lat) * 0.5f;
    float radius = std::sin(lat) * 0.5f;
    float offset = (ring <= rings / 2 ? 0.5f : -0.5f) * stretch;
    current.clear();
    for (int s = 0; s <= kSegments; ++s) {
      float angle = 2.0f * Mathf::Pi * static_cast<float>(s) / kSegments;
      Vector3 normal = Around(angle, std::sin(lat), std::cos(lat));
      Vector3 p = Around(angle, radius, y + offset);
      float v = (p.y + 0.5f + 0.5f * stretch) / (1.0f + stretch);
      current.push_back(b.Vertex(p, normal, {static_cast<float>(s) / kSegments, v}));
    }
    if (!previous.empty()) {
      for (int s = 0; s < kSegments; ++s) b.Quad(previous[s], previous[s + 1], current[s + 1], current[s]);
    }
    previous.swap(current);
  }
  b.EndPart();
  return m;
}

MeshData MakeCylinder() {
  MeshData m;
  Builder b(m);
  b.BeginPart();
  std::vector<std::uint32_t> top, bottom;
  for (int s = 0; s <= kSegments; ++s) {
    float angle = 2.0f * Mathf::Pi * static_cast<float>(s) / kSegments;
    Vector3 normal = Around(angle, 1.0f, 0.0f);
    float u = static_cast<float>(s) / kSegments;
    top.push_back(b.Vertex(Around(angle, 0.5f, 1.0f), normal, {u, 1}));
    bottom.push_back(b.Vertex(Around(angle, 0.5f, -1.0f), normal, {u, 0}));
  }
  for (int s = 0; s < kSegments; ++s) b.Quad(bottom[s], bottom[s + 1], top[s + 1], top[s]);
  b.EndPart();
  b.BeginPart();
  for (float side : {1.0f, -1.0f}) {
    Vector3 normal(0, side, 0);
    auto centre = b.Vertex({0, side, 0}, normal, {0.5f, 0.5f});
    std::vector<std::uint32_t> rim;
    for (int s = 0; s <= kSegments; ++s) {
      float angle = 2.0f * Mathf::Pi * static_cast<float>(s) / kSegments;
      Vector3 p = Around(angle, 0.5f, side);
      rim.push_back(b.Vertex(p, normal, {0.5f + p.x, 0.5f + p.z}));
    }
    for (int s = 0; s < kSegments; ++s) b.Triangle(centre, rim[s], rim[s + 1]);
  }
  b.EndPart();
  return m;
}

struct Library {
  MeshData box = MakeBox();
  MeshData plane = MakePlane();
  MeshData sphere = MakeRounded(0.0f);
  MeshData capsule = MakeRounded(1.0f);
  MeshData cylinder = MakeCylinder();
};

const Library& library() {
  static const Library lib;
  return lib;
}

}  // namespace

namespace Meshes {

const MeshData* Primitive(std::string_view name) {
  const Library& lib = library();
  if (name == "box") return &lib.box;
  if (name == "plane") return &lib.plane;
  if (name == "sphere") return &lib.sphere;
  if (name == "capsule") return &lib.capsule;
  if (name == "cylinder") return &lib.cylinder;
  return nullptr;
}

bool IsPrimitive(std::string_view name) { return Primitive(name) != nullptr; }

const char* PrimitiveNames() { return "box, plane, sphere, capsule, cylinder"; }

}  // namespace Meshes
}  // namespace cd
