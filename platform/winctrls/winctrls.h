// The platform's own control window classes on the window manager: "Edit", "ListBox",
// "ComboBox" (with its "ComboLBox" drop-down), "Button", "Static", and the common controls
// "SysMonthCal32", "tooltips_class32" and "SysTabControl32". Callers create them with
// CreateWindowEx and talk to them with the EM_, LB_, CB_, BM_, STM_, MCM_, TTM_ and TCM_
// messages.
#pragma once

#include "platform/win/winuser.h"
#include "platform/winctrls/commctrl.h"

// Registers the classes with the window manager. Safe to call any number of times; a
// class that a reset of the window manager removed is registered again.
void RegisterStandardControlClasses();

// The common-controls entry points register the same classes.
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);

// The parts of a combo box: the selection field, the button and the list.
BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO* info);
