// A parent may destroy a control while the control is telling it something; the control
// must come back from the notification without touching what it freed.
#include "ctl_fixture.h"

using namespace ctltest;

namespace {

class LifetimeTest : public CtlTest {};

TEST_F(LifetimeTest, ControlsSurviveBeingDestroyedByTheirOwnNotifications) {
  struct TCase {
    const char* name;
    const char* cls;
    DWORD style;
    int code;  // the notification on which the parent destroys the control
    std::function<void(HWND)> act;
  } cases[] = {
      {"edit on EN_UPDATE", "Edit", ES_AUTOHSCROLL, EN_UPDATE, [](HWND) { Type(u"x"); }},
      {"edit on EN_MAXTEXT", "Edit", ES_AUTOHSCROLL, EN_MAXTEXT,
       [](HWND h) {
         SendMessageA(h, EM_LIMITTEXT, 1, 0);
         Type(u"ab");
       }},
      {"button on BN_CLICKED", "Button", BS_AUTOCHECKBOX, BN_CLICKED, [](HWND h) { ClickAt(h, 3, 3); }},
      {"list on LBN_SELCHANGE", "ListBox", LBS_NOTIFY, LBN_SELCHANGE,
       [](HWND h) {
         SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
         SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
         Key(VK_DOWN);
         Key(VK_DOWN);
       }},
      {"combo on CBN_SELENDOK", "ComboBox", CBS_DROPDOWNLIST, CBN_SELENDOK,
       [](HWND h) {
         SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
         KeyWith(VK_MENU, VK_DOWN);
         Key(VK_RETURN);
       }},
      {"combo edit on CBN_EDITCHANGE", "ComboBox", CBS_DROPDOWN, CBN_EDITCHANGE, [](HWND) { Type(u"q"); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = Create(c.cls, "", c.style, Bounds(10, 10, 120, 100), 8);
    SetFocus(h);
    Pump();
    int code = c.code;
    Log().hook = [&](UINT m, WPARAM w, LPARAM, LRESULT&) {
      if (m == WM_COMMAND && LOWORD(w) == 8 && HIWORD(w) == code && IsWindow(h)) DestroyWindow(h);
      return false;
    };
    c.act(h);
    Pump();
    EXPECT_FALSE(IsWindow(h));
    Log().hook = nullptr;
    SetFocus(host);
  }
}

}  // namespace
