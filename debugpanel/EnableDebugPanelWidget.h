#pragma once
// Shows and hides the floating debug widget of one kind for its toggle. At
// most one widget of its own is alive at a time; one already in the scene is
// taken over when it is of this kind.

#include "debugpanel/IToggleWidget.h"
#include "platform/core/Component.h"

namespace DebugPanel {

class EnableDebugPanelWidget : public cd::Component, public IToggleWidget {
  CD_COMPONENT(EnableDebugPanelWidget)
 public:
  DebugPanel::WidgetType _widgetType = DebugPanel::WidgetType::Base;
  /// The widget's template.
  cd::Ref<cd::GameObject> _panel;

  void OnEnable() override;
  void Show() override;
  void Hide() override;
  DebugPanel::WidgetType WidgetType() const override { return _widgetType; }

  /// The widget shown for this kind, or nullptr.
  cd::GameObject* widget() const { return _widget.get(); }

 private:
  cd::Ref<cd::GameObject> _widget;
};

}  // namespace DebugPanel
