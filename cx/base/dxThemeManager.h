// One cached theme handle per kind of themed object, whether themes are active, and a
// hidden window that hears the system's theme change, drops the cached handles and
// tells the subscribers.
#pragma once

#include "cx/base/dxUxTheme.h"
#include "platform/core/object.h"

BRI_ENUM(TdxThemedObjectKind, tokButton, tokClock, tokComboBox, tokEdit, tokExplorerBar, tokHeader, tokListView,
         tokMenu, tokPage, tokProgress, tokRebar, tokScrollBar, tokSpin, tokStartPanel, tokStatus, tokTab, tokTaskBand,
         tokTaskBar, tokToolBar, tokToolTip, tokTrackBar, tokTrayNotify, tokTreeView, tokWindow)
constexpr int dxThemedObjectKindCount = 24;
// Bit N for kind N.
using TdxThemedObjectKinds = TSet<TdxThemedObjectKind, 32>;

// The class name a kind opens by default ("Button" for tokButton).
const WideString& dxThemeClassName(TdxThemedObjectKind AKind);

// The cached or newly opened handle of the kind; 0 while themes are not available. A
// class list given replaces the cached one unless they differ only in case.
HTHEME GetThemeHandle(TdxThemedObjectKind AKind, LPCWSTR AClassList = nullptr);
// 1 while themes are not available, 0 when nothing is cached, else CloseThemeData's
// answer; the kind's class list is forgotten.
HRESULT CloseThemeHandle(TdxThemedObjectKind AKind);
// Closes every cached handle and keeps the class lists.
void CloseAllThemeHandles();
// Themes are active, the library is loaded and every kind of the set opens; the empty
// set is the bare test.
bool ThemesAvailableForTypes(TdxThemedObjectKinds AKinds);
bool ThemedDrawingAvailable(TdxThemedObjectKind AKind);

// Told after each theme change, once the cached handles are closed. Joins the list only
// while the theme library is loaded.
class TdxThemeChangedNotificator : public TObject {
  BRI_CLASS(TdxThemeChangedNotificator, TObject)
 public:
  TdxThemeChangedNotificator();
  ~TdxThemeChangedNotificator() override;
  TEvent<void()> OnThemeChanged;
};
