// Drawing the laid-out canvases with ImGui draw lists: panels and button
// faces as filled rectangles, labels as runs of coloured text.

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/render/Overlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/detail/UiSystem.h"

namespace cd::ui {
namespace {

// Clamps before scaling so that an out-of-range channel cannot spill into its neighbour's bits;
// the added 0.5 rounds, so 0.5 becomes 127.5 + 0.5 = 128. Red lands in the lowest byte and alpha
// in the highest.
ImU32 Pack(Color c) {
  auto byte = [](float v) { return static_cast<ImU32>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

// What an object shows and how it is tinted: the first component of each
// kind (as GetComponent finds them), from one pass over its components.
struct Look {
  const Image* image = nullptr;
  const Text* label = nullptr;
  const Button* button = nullptr;
  const Toggle* toggle = nullptr;
};

Look LookOf(UiSystem& ui, const GameObject& go) {
  Look look;
  for (const auto& owned : go.components()) {
    const Component& c = *owned;
    if (c.destroyRequested()) continue;
    const std::uint8_t facts = ui.FactsOf(c);
    if ((facts & UiSystem::kIsImage) && !look.image) look.image = static_cast<const Image*>(&c);
    if ((facts & UiSystem::kIsText) && !look.label) look.label = static_cast<const Text*>(&c);
    if ((facts & UiSystem::kIsButton) && !look.button) look.button = static_cast<const Button*>(&c);
    if ((facts & UiSystem::kIsToggle) && !look.toggle) look.toggle = static_cast<const Toggle*>(&c);
  }
  return look;
}

// A pressed button's face darkens; a control that cannot be used fades.
Color Tinted(const Look& look, Color c) {
  if (const Button* button = look.button) {
    if (!button->interactable) c.a *= 0.5f;
    if (button->pressed()) c = {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
  } else if (look.toggle && !look.toggle->interactable) {
    c.a *= 0.5f;
  }
  return c;
}

// Top-left corner in ImGui's coordinates (origin top-left, y down).
ImVec2 TopLeft(const Rect& r, float screenHeight) { return {r.x, screenHeight - (r.y + r.height)}; }

// FLT_MAX and a wrap width of 0 keep the measurement free of line limits and wrapping.
float RunWidth(ImFont* font, float size, const char* begin, const char* end) {
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end).x;
}

void DrawText(ImDrawList* list, ImFont* font, const Look& look, const Rect& r, float screenHeight) {
  const Text& label = *look.label;
  const MarkedUpText& shown = label.shown();
  if (shown.plain.empty()) return;
  const float size = label.fontSize;
  // The rim fades with the label: an invisible label leaves no rim behind.
  const Color outline(label.outline.r, label.outline.g, label.outline.b, label.outline.a * label.color.a);
  const ImU32 rim = outline.a > 0.0f ? Pack(Tinted(look, outline)) : 0;
  const float rimWidth = std::max(1.0f, std::round(size / 14.0f));
  const char* text = shown.plain.data();
  const std::size_t length = shown.plain.size();

  int lines = 1 + static_cast<int>(std::count(shown.plain.begin(), shown.plain.end(), '\n'));
  ImVec2 corner = TopLeft(r, screenHeight);
  float y = corner.y + (r.height - size * static_cast<float>(lines)) * 0.5f;

  std::size_t lineStart = 0;
  std::size_t run = 0;
  while (lineStart <= length) {
    std::size_t lineEnd = shown.plain.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = length;
    float width = RunWidth(font, size, text + lineStart, text + lineEnd);
    float x = corner.x;
    if (label.alignment == TextAlign::Center) x += (r.width - width) * 0.5f;
    if (label.alignment == TextAlign::Right) x += r.width - width;
    // The runs that overlap this line, each cut to it.
    while (run < shown.runs.size() && shown.runs[run].end <= lineStart) ++run;
    for (std::size_t k = run; k < shown.runs.size() && shown.runs[k].begin < lineEnd; ++k) {
      std::size_t b = std::max(shown.runs[k].begin, lineStart);
      std::size_t e = std::min(shown.runs[k].end, lineEnd);
      if (b >= e) continue;
      if (rim != 0) {
        // Eight copies round the glyphs' place, under the text itself.
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            list->AddText(font, size, {x + dx * rimWidth, y + dy * rimWidth}, rim, text + b, text + e);
          }
        }
      }
      list->AddText(font, size, {x, y}, Pack(Tinted(look, shown.runs[k].color)), text + b, text + e);
      x += RunWidth(font, size, text + b, text + e);
    }
    y += size;
    lineStart = lineEnd + 1;
  }
}

}  // namespace

void UiSystem::Draw(ImDrawList* list) {
  if (!list) return;
  const float screenHeight = static_cast<float>(Screen::height());
  ImFont* font = Overlay::HudFont();
  for (const Element& e : Layout()) {
    const Look look = LookOf(*this, *e.object);
    if (const Image* image = look.image; image && image->enabled() && image->color.a > 0.0f) {
      ImVec2 a = TopLeft(e.area, screenHeight);
      ImVec2 b{a.x + e.area.width, a.y + e.area.height};
      list->AddRectFilled(a, b, Pack(Tinted(look, image->color)), image->cornerRadius);
    }
    if (look.label && look.label->enabled() && font) DrawText(list, font, look, e.area, screenHeight);
  }
}

}  // namespace cd::ui
