/*
 * Checks the built-in meshes against a table of expected bounds and part counts, then checks
 * lookup by name and the layout of the box. One parameterised test fetches a mesh by name and
 * walks its vertices for bounds and normal length, its index triples for winding, and its parts
 * for coverage of the index list. Positions are in the mesh's own units, before an object's scale.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Mesh.h"

namespace cd {
namespace {

struct Size {
  const char* name;
  Vector3 min, max;
  std::size_t parts;
};

class Primitives : public ::testing::TestWithParam<Size> {};

// The renderer culls back faces: a triangle turned the wrong way is a hole.
TEST_P(Primitives, HaveUnitSizesAndFaceOutwards) {
  const Size& want = GetParam();
  const MeshData* mesh = Meshes::Primitive(want.name);
  ASSERT_NE(mesh, nullptr);
  // The bounds start inside out, so the first vertex sets both ends on every axis.
  Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
  for (const MeshVertex& v : mesh->vertices) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], v.position[i]);
      hi[i] = std::max(hi[i], v.position[i]);
    }
    EXPECT_NEAR(v.normal.magnitude(), 1.0f, 1e-4f);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(lo[i], want.min[i], 1e-4f) << want.name << " axis " << i;
    EXPECT_NEAR(hi[i], want.max[i], 1e-4f) << want.name << " axis " << i;
  }
  // Asserted before the loop, which reads t + 1 and t + 2 without a bounds check.
  ASSERT_EQ(mesh->indices.size() % 3, 0u);
  ASSERT_FALSE(mesh->indices.empty());
  for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
    const MeshVertex& a = mesh->vertices[mesh->indices[t]];
    const MeshVertex& b = mesh->vertices[mesh->indices[t + 1]];
    const MeshVertex& c = mesh->vertices[mesh->indices[t + 2]];
    // The cross product's direction follows the winding: edges (0, 0, 1) and then (1, 0, 0) give
    // (0, 1, 0), up. Swapping b and c flips it. A triangle without area gives zero, which also
    // fails the strict check below.
    Vector3 face = Vector3::Cross(b.position - a.position, c.position - a.position);
    Vector3 centre = (a.position + b.position + c.position) / 3.0f;
    // Every primitive is convex around its origin, so outward is away from it
    // (the plane's outward is up).
    Vector3 outward = std::string_view(want.name) == "plane" ? Vector3::up() : centre;
    EXPECT_GT(Vector3::Dot(face, outward), 0.0f) << want.name << " triangle " << t / 3;
  }
  ASSERT_EQ(mesh->parts.size(), want.parts);
  // The parts must tile the index list without gap or overlap. Parts of 6 and 30 indices, for
  // example, have to start at 0 and 6 and end at 36.
  std::uint32_t next = 0;
  for (const auto& part : mesh->parts) {
    EXPECT_EQ(part.firstIndex, next);
    next += part.indexCount;
  }
  EXPECT_EQ(next, mesh->indices.size());
}

INSTANTIATE_TEST_SUITE_P(Table, Primitives,
                         ::testing::Values(Size{"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 2},
                                           Size{"plane", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, 1},
                                           Size{"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1},
                                           Size{"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 1},
                                           Size{"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 2}));

TEST(Primitives, UnknownNamesHaveNoMesh) {
  EXPECT_EQ(Meshes::Primitive("teapot"), nullptr);
  EXPECT_FALSE(Meshes::IsPrimitive(""));
  EXPECT_TRUE(Meshes::IsPrimitive("capsule"));
}

TEST(Primitives, BoxTopIsPartZeroAndUFollowsZOnTheSides) {
  const MeshData* box = Meshes::Primitive("box");
  const auto& top = box->parts[0];
  for (std::uint32_t i = top.firstIndex; i < top.firstIndex + top.indexCount; ++i) {
    EXPECT_EQ(box->vertices[box->indices[i]].normal, Vector3::up());
  }
  // On the +x side, moving along z moves along U (the stretch of ScaleUV).
  for (const MeshVertex& v : box->vertices) {
    if (v.normal == Vector3::right()) {
      // z runs from -0.5 to 0.5 on this side, so U runs from 0 to 1.
      EXPECT_FLOAT_EQ(v.uv.x, v.position.z + 0.5f);
    }
  }
}

}  // namespace
}  // namespace cd
