/*
 * Keeps the environment in force apart from the components that describe it. Awake copies a
 * component's fields into the shared values, the static setters overwrite them, and the static
 * getters, which RenderSystem reads while drawing, see just those shared values. Writing to a
 * component's fields after it woke therefore changes nothing on screen by itself.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/ComponentType.h"
#include "platform/core/EngineLocal.h"

namespace cd {
namespace {

using Values = RenderEnvironment;

Values& current() { return EngineLocal<Values>(); }

}  // namespace

CD_REGISTER_COMPONENT(RenderSettings)

void RenderSettings::Describe(TypeBuilder<RenderSettings>& t) {
  t.Field("fog", &RenderSettings::fog)
      .Field("fogColor", &RenderSettings::fogColor)
      .Field("fogStart", &RenderSettings::fogStart)
      .Field("fogEnd", &RenderSettings::fogEnd)
      .Field("ambient", &RenderSettings::ambient)
      .Field("lightColor", &RenderSettings::lightColor)
      .Field("lightDirection", &RenderSettings::lightDirection);
}

void RenderSettings::Awake() {
  Values& v = current();
  v.fog = fog;
  v.fogColor = fogColor;
  v.fogStart = fogStart;
  v.fogEnd = fogEnd;
  v.ambient = ambient;
  v.lightColor = lightColor;
  // A zero direction would light nothing; keep the one in force instead.
  if (lightDirection.sqrMagnitude() > 1e-8f) v.lightDirection = lightDirection;
}

Color RenderSettings::FogColor() { return current().fogColor; }
void RenderSettings::SetFogColor(Color c) { current().fogColor = c; }
bool RenderSettings::FogEnabled() { return current().fog; }
float RenderSettings::FogStart() { return current().fogStart; }
float RenderSettings::FogEnd() { return current().fogEnd; }
Color RenderSettings::Ambient() { return current().ambient; }
Color RenderSettings::LightColor() { return current().lightColor; }
// Stored as given and made unit length on reading, since the mesh shader uses it directly in a dot
// product. The starting direction, for one, is about 1.23 long.
Vector3 RenderSettings::LightDirection() { return current().lightDirection.normalized(); }

void RenderSettings::SetFog(bool enabled, float start, float end) {
  current().fog = enabled;
  current().fogStart = start;
  current().fogEnd = end;
}

void RenderSettings::SetAmbient(Color c) { current().ambient = c; }

void RenderSettings::SetLight(Color color, Vector3 direction) {
  current().lightColor = color;
  // A direction no longer than 0.0001 leaves the current one in place, while the colour above
  // still changes.
  if (direction.sqrMagnitude() > 1e-8f) current().lightDirection = direction;
}

}  // namespace cd
