/*
 * Keeps at most one open theme handle per object kind, opened on first request and reused until
 * its class list or the system theme changes. GetThemeHandle and ThemesAvailableForTypes call each
 * other: the first passes an empty set as a bare test, the second opens the kinds of its set. On a
 * theme change the hidden window closes the handles, rereads whether themes are active and only
 * then tells the subscribers, so what they open belongs to the new theme. Start-up asks whether
 * the theme library is loaded, so that library's unit has to start first.
 */
#include "cx/base/dxThemeManager.h"

#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

#include <array>

namespace {

struct TdxThemeData {
  HTHEME Handle = nullptr;
  WideString ClassList;
};

// Indexed by TdxThemedObjectKind, so a kind added to the enumeration needs its name at the same
// position here.
constexpr const char16_t* kClassNames[dxThemedObjectKindCount] = {
    u"Button",   u"Clock",    u"ComboBox", u"Edit",      u"ExplorerBar", u"Header",     u"ListView", u"Menu",
    u"Page",     u"Progress", u"Rebar",    u"ScrollBar", u"Spin",        u"StartPanel", u"Status",   u"Tab",
    u"TaskBand", u"TaskBar",  u"ToolBar",  u"ToolTip",   u"TrackBar",    u"TrayNotify", u"TreeView", u"Window"};

std::array<WideString, dxThemedObjectKindCount>& DefaultClassNames() {
  static std::array<WideString, dxThemedObjectKindCount> names;
  return names;
}

std::array<TdxThemeData, dxThemedObjectKindCount> g_cache;
bool g_themeActive = false;
TList* g_subscribers = nullptr;
TWalkGuard g_subscriberWalks;

// The hidden window that hears WM_THEMECHANGED.
class TdxThemeChangedEventReceiver : public TObject {
  BRI_CLASS(TdxThemeChangedEventReceiver, TObject)
 public:
  TdxThemeChangedEventReceiver() : window_(AllocateHWnd(TWndMethod(this, &TdxThemeChangedEventReceiver::WndProc))) {}
  ~TdxThemeChangedEventReceiver() override {
    DeallocateHWnd(window_);
    g_themeActive = false;
  }

 private:
  void WndProc(TMessage& Message);
  HWND window_;
};

TdxThemeChangedEventReceiver* g_receiver = nullptr;

void TdxThemeChangedEventReceiver::WndProc(TMessage& Message) {
  if (Message.Msg != WM_THEMECHANGED) {
    Message.Result = DefWindowProcA(window_, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  try {
    CloseAllThemeHandles();
    DefWindowProcA(window_, Message.Msg, Message.WParam, Message.LParam);
    g_themeActive = ThemeIsActive() != FALSE;
    Message.Result = 0;
    // A subscriber told may leave the list, or free others.
    if (g_subscribers)
      WalkNotified(g_subscriberWalks, *g_subscribers, [](void* p) {
        auto* n = static_cast<TdxThemeChangedNotificator*>(p);
        if (n->OnThemeChanged) n->OnThemeChanged();
      });
  } catch (Exception& E) {
    Application->HandleException(this, &E);
  }
}

void InitDxThemeManager() {
  for (int k = 0; k < dxThemedObjectKindCount; ++k) DefaultClassNames()[k] = kClassNames[k];
  // Without the library there is no receiver and no list, so notificators do not join and
  // g_themeActive stays false.
  if (!IsUxThemeLoaded()) return;
  g_themeActive = ThemeIsActive() != FALSE;
  g_receiver = new TdxThemeChangedEventReceiver;
  g_subscribers = new TList;
}

void DoneDxThemeManager() {
  if (IsUxThemeLoaded()) {
    // The receiver's destructor clears g_themeActive, so nothing can reopen a handle from here on.
    // CloseAllThemeHandles does not ask that flag and still closes what is open.
    FreeAndNil(g_receiver);
    CloseAllThemeHandles();
    FreeAndNil(g_subscribers);
  }
  g_cache.fill(TdxThemeData{});
  DefaultClassNames().fill(WideString());
}

BRI_REGISTER_UNIT({3, 1}, {"dxThemeManager", &InitDxThemeManager, &DoneDxThemeManager});

}  // namespace

const WideString& dxThemeClassName(TdxThemedObjectKind AKind) { return DefaultClassNames()[AKind]; }

HTHEME GetThemeHandle(TdxThemedObjectKind AKind, LPCWSTR AClassList) {
  if (!ThemesAvailableForTypes({})) return nullptr;
  TdxThemeData& data = g_cache[AKind];
  if (data.Handle) {
    if (!AClassList) return data.Handle;
    if (WideUpperCase(AClassList) == WideUpperCase(data.ClassList)) return data.Handle;
    CloseThemeHandle(AKind);
  }
  WideString list;
  if (AClassList) list = AClassList;
  else list = data.ClassList.empty() ? DefaultClassNames()[AKind] : data.ClassList;
  data.Handle = ThemeOpenData(nullptr, list.c_str());
  // A failed open leaves the entry empty, so the next request tries again, with the default class
  // name unless a list is given.
  data.ClassList = data.Handle ? list : WideString();
  return data.Handle;
}

HRESULT CloseThemeHandle(TdxThemedObjectKind AKind) {
  if (!ThemesAvailableForTypes({})) return 1;
  TdxThemeData& data = g_cache[AKind];
  if (!data.Handle) return 0;
  const HRESULT result = ThemeCloseData(data.Handle);
  data.Handle = nullptr;
  data.ClassList.clear();
  return result;
}

void CloseAllThemeHandles() {
  for (TdxThemeData& data : g_cache) {
    if (!data.Handle) continue;
    ThemeCloseData(data.Handle);
    // ClassList stays: a kind opened with a list of its own is reopened with that list when
    // GetThemeHandle is next called without one.
    data.Handle = nullptr;
  }
}

bool ThemesAvailableForTypes(TdxThemedObjectKinds AKinds) {
  if (!g_themeActive || !IsUxThemeLoaded()) return false;
  for (int k = 0; k < dxThemedObjectKindCount; ++k)
    if (AKinds.Contains(static_cast<TdxThemedObjectKind>(k)) && !GetThemeHandle(static_cast<TdxThemedObjectKind>(k)))
      return false;
  return true;
}

bool ThemedDrawingAvailable(TdxThemedObjectKind AKind) {
  return g_themeActive && IsUxThemeLoaded() && GetThemeHandle(AKind);
}

TdxThemeChangedNotificator::TdxThemeChangedNotificator() {
  if (IsUxThemeLoaded() && g_subscribers) g_subscribers->Add(this);
}

TdxThemeChangedNotificator::~TdxThemeChangedNotificator() {
  if (!IsUxThemeLoaded() || !g_subscribers) return;
  // Told before the removal, while the entry is still in the list, so that a running notification
  // can allow for it.
  g_subscriberWalks.Left(*g_subscribers, this);
  g_subscribers->Remove(this);
}
