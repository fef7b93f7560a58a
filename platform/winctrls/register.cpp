/*
 * Registers a fixed table of control window classes and offers the entry points that trigger it.
 * Both common-controls initialisers end in the same loop, which passes over names that already
 * exist, so repeated calls add nothing. The combo box query stands apart: it checks its arguments
 * and lets the control itself fill in the answer.
 */
#include "platform/winctrls/ctlcommon.h"

namespace winctrls {
namespace {

struct TClassDef {
  const char* name;
  WNDPROC proc;
  UINT style;
  LPCSTR cursor;
};

const TClassDef kClasses[] = {
    {"Edit", EditWndProc, CS_DBLCLKS, IDC_IBEAM},
    {"ListBox", ListBoxWndProc, CS_DBLCLKS, IDC_ARROW},
    {"ComboBox", ComboBoxWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
    {"ComboLBox", ComboLBoxWndProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW},
    {"Button", ButtonWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
    {"Static", StaticWndProc, CS_DBLCLKS, IDC_ARROW},
    {MONTHCAL_CLASSA, MonthCalWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
    {TOOLTIPS_CLASSA, ToolTipsWndProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW},
    {WC_TABCONTROLA, TabControlWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
    {"MDIClient", MdiClientWndProc, 0, IDC_ARROW},
};

}  // namespace
}  // namespace winctrls

void RegisterStandardControlClasses() {
  using namespace winctrls;
  for (const TClassDef& c : kClasses) {
    WNDCLASSA existing{};
    // A name that is already known keeps its existing window procedure, and the table row is
    // ignored.
    if (GetClassInfoA(nullptr, c.name, &existing)) continue;
    WNDCLASSA wc{};
    wc.style = c.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = c.proc;
    wc.cbWndExtra = kStateBytes;
    wc.hCursor = LoadCursorA(nullptr, c.cursor);
    wc.lpszClassName = c.name;
    RegisterClassA(&wc);
  }
}

void InitCommonControls() { RegisterStandardControlClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  // The size must match exactly. The requested class mask is not consulted, so any accepted call
  // registers the whole table.
  if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  RegisterStandardControlClasses();
  return TRUE;
}

BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO* info) {
  if (!info || info->cbSize != sizeof(COMBOBOXINFO) || !IsWindow(combo)) return FALSE;
  return SendMessageA(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
}
