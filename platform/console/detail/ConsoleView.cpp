// The console's panel in Dear ImGui. Sized for a finger: a phone's developer
// has no keyboard, so the entry code has its own keypad and every control
// is a button or a box that a tap reaches.

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/console/detail/ConsoleSystem.h"
#include "platform/core/ComponentType.h"
#include "platform/core/CrashReport.h"
#include "platform/core/DataFile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Settings.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"

namespace cd::console_detail {
namespace {

constexpr float kButtonHeight = 44.0f;

ImVec4 KindColour(LogType type) {
  switch (type) {
    case LogType::Error:
    case LogType::Assert:
    case LogType::Exception: return {1.0f, 0.45f, 0.4f, 1.0f};
    case LogType::Warning: return {1.0f, 0.85f, 0.3f, 1.0f};
    case LogType::Log: break;
  }
  return {0.9f, 0.9f, 0.9f, 1.0f};
}

// Typing and the buttons below edit the same buffer, codeEntry. Both Enter and OK end in
// SubmitEntryCode(), which wipes it whether the code was right or not.
void DrawKeypad(ConsoleSystem& c) {
  ImGui::TextUnformatted("Entry code");
  ImGui::SetNextItemWidth(240);
  bool submit = ImGui::InputText("##code", c.codeEntry, sizeof c.codeEntry,
                                 ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue);
  // -1 names the item just drawn, the code box. Asking only in the frame the window appears leaves
  // the focus alone afterwards.
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere(-1);
  static const char* kKeys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "<", "0", "OK"};
  for (int i = 0; i < 12; ++i) {
    if (i % 3 != 0) ImGui::SameLine();
    if (!ImGui::Button(kKeys[i], ImVec2(76, kButtonHeight))) continue;
    std::size_t len = std::strlen(c.codeEntry);
    if (kKeys[i][0] == '<') {
      if (len > 0) c.codeEntry[len - 1] = '\0';
    } else if (kKeys[i][0] == 'O') {
      submit = true;
    } else if (len + 1 < sizeof c.codeEntry) {
      // The 64 bytes hold 63 characters: at len 62 the digit goes to index 62 and the terminator
      // to 63, and at len 63 the key does nothing.
      c.codeEntry[len] = kKeys[i][0];
      c.codeEntry[len + 1] = '\0';
    }
  }
  if (submit) c.SubmitEntryCode(c.codeEntry);
  if (c.wrongCode) ImGui::TextColored(KindColour(LogType::Error), "That is not the code.");
}

void DrawLog(ConsoleSystem& c) {
  static const char* kNames[] = {"errors", "asserts", "warnings", "messages", "exceptions"};
  // The box number is used as the bit number, and LogLines() tests the bit of each line's LogType
  // value, so kNames has to follow the numbering of that enum.
  for (unsigned kind = 0; kind < 5; ++kind) {
    if (kind > 0) ImGui::SameLine();
    bool on = (c.logKinds >> kind) & 1u;
    if (ImGui::Checkbox(kNames[kind], &on))
      c.logKinds = on ? (c.logKinds | (1u << kind)) : (c.logKinds & ~(1u << kind));
  }
  ImGui::InputTextWithHint("##logsearch", "search", c.logSearch, sizeof c.logSearch);
  ImGui::SameLine();
  // Empties the whole ring, including lines that the boxes or the search hide at the moment. It
  // comes before LogLines(), so the list below is already empty in this frame.
  if (ImGui::Button("clear")) c.log.clear();
  ImGui::BeginChild("log", ImVec2(0, 0), true);
  for (const Console::LogLine* line : Console::LogLines(c.logKinds, c.logSearch)) {
    ImGui::PushStyleColor(ImGuiCol_Text, KindColour(line->type));
    ImGui::Text("%6lld  %s", line->frame, line->message.c_str());
    ImGui::PopStyleColor();
  }
  // Follows new lines only while the view is at the bottom; once the reader scrolls up, the
  // position stays. It has to run inside the child window, after its lines.
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
}

void DrawEvents(ConsoleSystem& c) {
  ImGui::InputTextWithHint("##eventsearch", "search (scene, active, trigger, bool, an object's name)", c.eventSearch,
                           sizeof c.eventSearch);
  ImGui::SameLine();
  if (ImGui::Button("clear")) c.events.clear();
  ImGui::BeginChild("events", ImVec2(0, 0), true);
  for (const std::string* line : Console::GameEvents(c.eventSearch)) ImGui::TextUnformatted(line->c_str());
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
}

// Draws one object and, if its node is expanded, its children by recursion. The object's address
// is the node's ID, so siblings with the same name open and close separately.
void DrawTree(ConsoleSystem& c, GameObject* go) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (go->childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (c.selected.get() == go) flags |= ImGuiTreeNodeFlags_Selected;
  if (!go->activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
  bool expanded = ImGui::TreeNodeEx(static_cast<void*>(go), flags, "%s", go->name().c_str());
  // Popped before the children are drawn, so the grey covers this label alone and the style stack
  // is level again at the early return below.
  if (!go->activeInHierarchy()) ImGui::PopStyleColor();
  // Asks about the last item drawn, so it must stay between this node and its children.
  if (ImGui::IsItemClicked()) c.selected = Ref<GameObject>(go);
  if (!expanded) return;
  for (GameObject* child : go->children()) DrawTree(c, child);
  // Matches a TreeNodeEx() that returned true, which it does for a leaf as well.
  ImGui::TreePop();
}

void DrawComponent(ConsoleSystem& c, Component& comp, int index) {
  // Labels such as ##enabled repeat from one component to the next; the index keeps their ImGui
  // IDs apart.
  ImGui::PushID(index);
  bool enabled = comp.enabled();
  if (ImGui::Checkbox("##enabled", &enabled)) comp.setEnabled(enabled);
  ImGui::SameLine();
  if (ImGui::CollapsingHeader(comp.typeName().c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
    for (const auto& field : comp.type().fields()) {
      // The box shows the current value until it is being edited.
      char buffer[256];
      std::snprintf(buffer, sizeof buffer, "%s", field->Show(comp).c_str());
      // A negative width ends the box 160 pixels from the right edge, which leaves that space for
      // the field's name.
      ImGui::SetNextItemWidth(-160);
      // True only when Enter is pressed, so half-typed text does not reach the component. The
      // buffer is filled anew each frame; ImGui itself holds the text being edited.
      if (ImGui::InputText(field->name().c_str(), buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue)) {
        c.editError = EditField(comp, *field, buffer);
        if (!c.editError.empty()) c.editError = field->name() + ": " + c.editError;
      }
    }
  }
  ImGui::PopID();
}

void DrawInspector(ConsoleSystem& c) {
  Scene* scene = Scenes::Active();
  if (!scene) {
    ImGui::TextUnformatted("No scene is loaded.");
    return;
  }
  ImGui::BeginChild("tree", ImVec2(ImGui::GetContentRegionAvail().x * 0.4f, 0), true);
  ImGui::Text("%s", scene->name().c_str());
  // The tree is drawn before the fields, so an object picked here shows its fields in the same
  // frame.
  for (GameObject* root : scene->roots()) DrawTree(c, root);
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::BeginChild("fields", ImVec2(0, 0), true);
  if (GameObject* go = c.selected.get()) {
    bool active = go->activeSelf();
    if (ImGui::Checkbox(go->name().c_str(), &active)) go->SetActive(active);
    Vector3 p = go->localPosition();
    float xyz[3] = {p.x, p.y, p.z};
    // Each pixel of drag changes the value by 0.05, so 20 pixels make one unit.
    if (ImGui::DragFloat3("position", xyz, 0.05f)) go->setLocalPosition({xyz[0], xyz[1], xyz[2]});
    int index = 0;
    for (const auto& comp : go->components()) DrawComponent(c, *comp, index++);
    if (!c.editError.empty()) ImGui::TextColored(KindColour(LogType::Error), "%s", c.editError.c_str());
  } else {
    ImGui::TextUnformatted("Pick an object in the tree.");
  }
  ImGui::EndChild();
}

// The rings are written at `next`; this reads them oldest first.
struct Ring {
  const float* values;
  int next;
  int count;
};
float RingValue(void* data, int i) {
  auto* r = static_cast<Ring*>(data);
  // Until a ring has filled, its oldest sample is at index 0, because writing starts there. Once
  // it is full, the slot to be written next holds the oldest: with next = 5, i = 0 reads slot 5
  // and i = 239 reads slot (5 + 239) % 240 = 4.
  int start = r->count < kFrameSamples ? 0 : r->next;
  return r->values[(start + i) % kFrameSamples];
}

void DrawPerformance(ConsoleSystem& c) {
  Ring frames{c.frameMillis.data(), c.next, c.samples};
  Ring memory{c.allocatedMiB.data(), c.memoryNext, c.memorySamples};
  Ring change{c.allocatedChangeKiB.data(), c.memoryNext, c.memorySamples};
  float worst = 0, sum = 0;
  for (int i = 0; i < c.samples; ++i) {
    worst = std::max(worst, RingValue(&frames, i));
    sum += RingValue(&frames, i);
  }
  // With no samples yet, the mean and the fps are shown as 0 instead of dividing by zero. Two
  // samples of 20 and 30 ms give a mean of 25 ms and 40 fps.
  float mean = c.samples > 0 ? sum / static_cast<float>(c.samples) : 0.0f;
  char caption[96];
  std::snprintf(caption, sizeof caption, "mean %.2f ms (%.0f fps), worst %.2f ms", mean,
                mean > 0 ? 1000.0f / mean : 0.0f, worst);
  // The top of the scale is at least 33.4 ms, so small variations between short frames look small;
  // a worst frame of 50 ms raises it to 50.
  ImGui::PlotLines("frame ms", &RingValue, &frames, c.samples, 0, caption, 0.0f, std::max(33.4f, worst),
                   ImVec2(0, 120));
  std::snprintf(caption, sizeof caption, "%.1f MiB allocated, %.1f MiB resident",
                static_cast<double>(SystemInfo::AllocatedBytes()) / (1024.0 * 1024.0),
                static_cast<double>(SystemInfo::ResidentBytes()) / (1024.0 * 1024.0));
  // FLT_MAX for both limits makes ImGui fit the scale to the samples.
  ImGui::PlotLines("memory MiB", &RingValue, &memory, c.memorySamples, 0, caption, FLT_MAX, FLT_MAX, ImVec2(0, 80));
  ImGui::PlotHistogram("allocated KiB/frame", &RingValue, &change, c.memorySamples, 0,
                       "change of allocated memory per frame, since the console opened", FLT_MAX, FLT_MAX,
                       ImVec2(0, 80));
  if (ImGui::Button("release unused memory", ImVec2(0, kButtonHeight))) {
    SystemInfo::ReleaseResult r = SystemInfo::ReleaseUnusedMemory();
    Log::Info("console: released " + std::to_string(r.assetsUnloaded) + " unused assets; allocated " +
              std::to_string(r.allocatedBefore / 1024) + " KiB -> " + std::to_string(r.allocatedAfter / 1024) + " KiB");
  }
}

void DrawSettings(ConsoleSystem& c) {
  ImGui::Text("settings file: %s", Settings::FilePath().c_str());
  ImGui::Text("debug widget at %.1f, %.1f", static_cast<double>(Settings::GetFloat("DebugWidgetPositionX")),
              static_cast<double>(Settings::GetFloat("DebugWidgetPositionY")));
  if (ImGui::Button("put the debug widget back at its default place", ImVec2(0, kButtonHeight))) {
    Settings::DeleteKey("DebugWidgetPositionX");
    Settings::DeleteKey("DebugWidgetPositionY");
  }
  ImGui::Separator();
  bool fromEnvironment = false;
  bool hasCode = !StoredEntryCode(fromEnvironment).empty();
  // A code in the environment wins over the settings, so the controls for setting and removing one
  // are left out: they would not change the code in force.
  if (fromEnvironment) {
    ImGui::Text("The entry code comes from %s.", Console::kEntryCodeVariable);
    return;
  }
  ImGui::TextUnformatted(hasCode ? "An entry code is set." : "No entry code: the console opens without asking.");
  ImGui::SetNextItemWidth(240);
  ImGui::InputTextWithHint("##newcode", "new entry code", c.newCode, sizeof c.newCode, ImGuiInputTextFlags_Password);
  // An empty box is ignored here, because SetEntryCode("") would remove the code.
  if (ImGui::Button("set the entry code", ImVec2(0, kButtonHeight)) && c.newCode[0] != '\0') {
    Console::SetEntryCode(c.newCode);
    std::memset(c.newCode, 0, sizeof c.newCode);
  }
  if (hasCode) {
    ImGui::SameLine();
    if (ImGui::Button("remove the entry code", ImVec2(0, kButtonHeight))) Console::SetEntryCode("");
  }
}

void DrawScreen() {
  Rect area = Screen::safeArea();
  ImGui::Text("screen %d x %d, %s", Screen::width(), Screen::height(),
              Screen::orientation() == ScreenOrientation::Portrait ? "portrait" : "landscape");
  ImGui::Text("safe area x %.0f  y %.0f  w %.0f  h %.0f", static_cast<double>(area.x), static_cast<double>(area.y),
              static_cast<double>(area.width), static_cast<double>(area.height));
  ImGui::Text("time scale %.2f, frame %lld, game time %.2f s", static_cast<double>(Time::timeScale()),
              Time::frameCount(), static_cast<double>(Time::time()));
}

void DrawInput() {
  Vector2 p = Input::PointerPosition();
  ImGui::Text("pointer %.0f, %.0f%s", static_cast<double>(p.x), static_cast<double>(p.y),
              Input::PointerHeld() ? " (held)" : "");
  // Indexed by the number of the touch's phase, so the order must be that of its enum.
  static const char* kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch t = Input::GetTouch(i);
    ImGui::Text("touch %d: %.0f, %.0f %s", t.fingerId, static_cast<double>(t.position.x),
                static_cast<double>(t.position.y), kPhases[static_cast<int>(t.phase)]);
  }
}

void DrawSystem() {
  ImGui::Text("version %s", SystemInfo::Version());
  ImGui::Text("data folder %s", Settings::Folder().c_str());
  std::filesystem::path previous = std::filesystem::path(Settings::Folder()) / CrashReport::kSeenFileName;
  std::error_code ec;
  // The overload with an error_code does not throw: a missing file, or one that cannot be
  // examined, is shown as no report.
  if (!std::filesystem::is_regular_file(previous, ec)) {
    ImGui::TextUnformatted("No crash report from an earlier run.");
    return;
  }
  ImGui::TextUnformatted("The report of the last crash:");
  // As any file of the data folder: a regular file of a sane size, or nothing.
  std::string text, why;
  if (!DataFile::Read(previous.string(), text, why)) text = "(" + why + ")";
  // A negative height leaves that much free below the child: 44 + 8 = 52 pixels for the delete
  // button.
  ImGui::BeginChild("crash", ImVec2(0, -kButtonHeight - 8), true, ImGuiWindowFlags_HorizontalScrollbar);
  ImGui::TextUnformatted(text.c_str());
  ImGui::EndChild();
  if (ImGui::Button("delete the report", ImVec2(0, kButtonHeight))) std::filesystem::remove(previous, ec);
}

}  // namespace

void DrawConsole(ConsoleSystem& c) {
  ImGuiIO& io = ImGui::GetIO();
  // Keyboard users move between controls with the arrows and Tab (where a
  // window backend maps the keys; the offscreen target has none).
  if (io.KeyMap[ImGuiKey_Space] != -1) io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  const ImVec2 screen = io.DisplaySize;
  // Fitted to the window when it opens and again whenever the window changes
  // size under it: otherwise a console opened in a big window and left open
  // while the window shrinks runs off its right and bottom edges.
  const bool resized = screen.x != c.fittedWidth || screen.y != c.fittedHeight;
  const ImGuiCond fit = resized ? ImGuiCond_Always : ImGuiCond_Appearing;
  c.fittedWidth = screen.x;
  c.fittedHeight = screen.y;
  // On a 1280 x 720 display this puts the corner at 51.2, 43.2 and makes the size 1177.6 x 633.6,
  // so the margins are 4% left and right and 6% above and below.
  ImGui::SetNextWindowPos(ImVec2(screen.x * 0.04f, screen.y * 0.06f), fit);
  ImGui::SetNextWindowSize(ImVec2(screen.x * 0.92f, screen.y * 0.88f), fit);
  bool keepOpen = true;
  ImGui::Begin("Developer console", &keepOpen, ImGuiWindowFlags_NoCollapse);
  if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
    keepOpen = false;
  }
  // A code accepted by the keypad brings up the tabs from the next frame on, as this branch is
  // already taken.
  if (c.locked) {
    DrawKeypad(c);
  } else if (ImGui::BeginTabBar("tabs")) {
    const auto& names = ConsoleTabNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
      const bool select = c.selectTab && static_cast<std::size_t>(c.tab) == i;
      // BeginTabItem() returns true for the tab being shown, so just that tab's content is drawn,
      // and EndTabItem() is called for it alone.
      if (!ImGui::BeginTabItem(names[i].c_str(), nullptr, select ? ImGuiTabItemFlags_SetSelected : 0)) continue;
      if (!c.selectTab) c.tab = static_cast<ConsoleTab>(i);
      switch (static_cast<ConsoleTab>(i)) {
        case ConsoleTab::Log: DrawLog(c); break;
        case ConsoleTab::Inspector: DrawInspector(c); break;
        case ConsoleTab::Performance: DrawPerformance(c); break;
        case ConsoleTab::Settings: DrawSettings(c); break;
        case ConsoleTab::Screen: DrawScreen(); break;
        case ConsoleTab::Input: DrawInput(); break;
        case ConsoleTab::System: DrawSystem(); break;
        case ConsoleTab::GameEvents: DrawEvents(c); break;
      }
      ImGui::EndTabItem();
    }
    c.selectTab = false;
    ImGui::EndTabBar();
  }
  ImGui::End();
  // Close() waits until after End(), so the window is finished with the state it was drawn from.
  // It also wipes whatever was typed into the keypad.
  if (!keepOpen) c.Close();
}

}  // namespace cd::console_detail
