#pragma once
// The generated primitive meshes. Unit sizes, centred on the object's origin,
// scaled by the object's scale:
//   box       1 x 1 x 1; two parts: 0 = the top face (+y), 1 = the other faces
//   plane     1 x 1 in x and z, facing +y
//   sphere    diameter 1
//   capsule   diameter 1, height 2 (caps included), along y
//   cylinder  diameter 1, height 2, along y; two parts: 0 = the side, 1 = the caps
// Part i is drawn with material slot i, or with the last slot when there are
// fewer slots than parts.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace cd {

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
};

struct MeshData {
  struct Part {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
  };
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, clockwise seen from outside
  std::vector<Part> parts;
};

namespace Meshes {
/// The primitive of that name, built once; nullptr for an unknown name.
const MeshData* Primitive(std::string_view name);
bool IsPrimitive(std::string_view name);
/// "box, plane, sphere, capsule, cylinder", for messages.
const char* PrimitiveNames();
}  // namespace Meshes

}  // namespace cd
