#pragma once
// A floating debug widget: dragged around the screen, it remembers where it
// was dropped across runs; a tap on it opens the developer console. Only a
// press that starts on its panel moves it or opens the console (a steering
// drag from the road may pass over it), and it is kept whole on the screen
// when placed, dropped and when the screen changes size.

#include "debugpanel/IPanelWidget.h"
#include "platform/console/Console.h"
#include "platform/core/Component.h"
#include "platform/math/Vector3.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace DebugPanel {

class PanelWidget : public cd::Component,
                    public IPanelWidget,
                    public cd::IBeginDragHandler,
                    public cd::IDragHandler,
                    public cd::IEndDragHandler,
                    public cd::IPointerDownHandler,
                    public cd::IPointerUpHandler {
  CD_COMPONENT(PanelWidget)
 public:
  /// Every widget shares these two keys: the last one dropped sets them.
  static constexpr const char* kPositionX = "DebugWidgetPositionX";
  static constexpr const char* kPositionY = "DebugWidgetPositionY";

  DebugPanel::WidgetType _widgetType = DebugPanel::WidgetType::Base;
  cd::Ref<cd::RectTransform> _panel;
  cd::Vector3 _defaultPosition;
  cd::ConsoleTab _tab = cd::ConsoleTab::GameEvents;

  DebugPanel::WidgetType WidgetType() const override { return _widgetType; }

  void OnEnable() override;
  void Update() override;
  void OnPointerDown(const cd::PointerEventData& event) override;
  void OnBeginDrag(const cd::PointerEventData& event) override;
  void OnDrag(const cd::PointerEventData& event) override;
  void OnPointerUp(const cd::PointerEventData& event) override;
  void OnEndDrag(const cd::PointerEventData& event) override;

 private:
  void ResetPosition();
  void LoadPosition();
  void SavePosition();
  /// Moves the panel the least that puts it inside its parent rectangle.
  void KeepOnScreen();
  bool OnPanel(cd::Vector2 screenPoint) const;

  bool _isDrag = false;
  bool draggingPanel_ = false;
  int screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace DebugPanel
