// What an inner control hands to its container: the container's own key, mouse, drag
// and popup handlers, which the framework keeps to the control family.
#pragma once

#include "cx/editors/text/cxContainer.h"

namespace cxcontainer_detail {

struct TcxContainerAccess : TcxContainer {
  using TcxContainer::DoMouseWheel;
  using TcxContainer::DragDrop;
  using TcxContainer::DragOver;
  using TcxContainer::FocusChanged;
  using TcxContainer::GetPopupMenu;
  using TcxContainer::KeyDown;
  using TcxContainer::KeyPress;
  using TcxContainer::KeyUp;
  using TcxContainer::MouseDown;
  using TcxContainer::MouseMove;
  using TcxContainer::MouseUp;
  using TcxContainer::SetAligningInnerControl;
  using TcxContainer::SetInnerMouseDown;
};

}  // namespace cxcontainer_detail

inline void ContainerKeyDown(TcxContainer* C, Word& Key, TShiftState Shift) {
  (C->*&cxcontainer_detail::TcxContainerAccess::KeyDown)(Key, Shift);
}
inline void ContainerKeyPress(TcxContainer* C, char& Key) {
  (C->*&cxcontainer_detail::TcxContainerAccess::KeyPress)(Key);
}
inline void ContainerKeyUp(TcxContainer* C, Word& Key, TShiftState Shift) {
  (C->*&cxcontainer_detail::TcxContainerAccess::KeyUp)(Key, Shift);
}
inline void ContainerMouseMove(TcxContainer* C, TShiftState Shift, int X, int Y) {
  (C->*&cxcontainer_detail::TcxContainerAccess::MouseMove)(Shift, X, Y);
}
inline void ContainerMouseUp(TcxContainer* C, TMouseButton Button, TShiftState Shift, int X, int Y) {
  (C->*&cxcontainer_detail::TcxContainerAccess::MouseUp)(Button, Shift, X, Y);
}
inline bool ContainerMouseWheel(TcxContainer* C, TShiftState Shift, int WheelDelta, TPoint MousePos) {
  return (C->*&cxcontainer_detail::TcxContainerAccess::DoMouseWheel)(Shift, WheelDelta, MousePos);
}
inline void ContainerDragOver(TcxContainer* C, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  (C->*&cxcontainer_detail::TcxContainerAccess::DragOver)(Source, X, Y, State, Accept);
}
inline void ContainerDragDrop(TcxContainer* C, TObject* Source, int X, int Y) {
  (C->*&cxcontainer_detail::TcxContainerAccess::DragDrop)(Source, X, Y);
}
inline void ContainerFocusChanged(TcxContainer* C) { (C->*&cxcontainer_detail::TcxContainerAccess::FocusChanged)(); }
inline TPopupMenu* ContainerPopupMenu(TcxContainer* C) {
  return (C->*&cxcontainer_detail::TcxContainerAccess::GetPopupMenu)();
}
// Set while the inner control moves, so that the container does not lay it out again.
inline void ContainerSetInnerControlMoving(TcxContainer* C, bool AMoving) {
  (C->*&cxcontainer_detail::TcxContainerAccess::SetAligningInnerControl)(AMoving);
}
// The container's MouseDown with its inner-mouse-down flag raised for the call.
void ContainerInnerMouseDown(TcxContainer* C, TMouseButton Button, TShiftState Shift, int X, int Y);
