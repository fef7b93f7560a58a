// The editor the data-aware grid places over the current cell: the base in-place editor
// with a default button chosen from the column, the column's own edit buttons, four
// drop-downs (the pick list, the lookup grid of a lookup field, a month calendar for
// dates, a calculator for numbers) and a most-recently-used list, typing completion
// against pick lists and lookup data, paste filtering, stepping values with up-down
// buttons, word wrap, an image left of the text and the required-field mark.
#pragma once

#include "grid/base/calculator.h"
#include "grid/base/dropdowns.h"
#include "grid/base/editbuttons.h"
#include "grid/base/inplaceedit.h"
#include "grid/base/popuplists.h"
#include "grid/dbgrid/popupdatagrid.h"

#include <utility>
#include <vector>

class TCustomDBGridEh;
class TColumnEh;
class TControlCanvas;
class TDataSource;
class TShape;

// The message the drop-down editors post to themselves after a drop-down closed; a
// queued one is dropped when the editor's bounds change.
constexpr UINT WM_AFTERCLOSEUP_EH = WM_USER + 102;

class TDBGridInplaceEdit : public TInplaceEdit, public IDropDownOwnerEh {
  BRI_CLASS(TDBGridInplaceEdit, TInplaceEdit)
 public:
  explicit TDBGridInplaceEdit(TComponent* AOwner);
  ~TDBGridInplaceEdit() override;
  void BeforeDestruction() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void Invalidate() override;
  void ApplyTextMargins() override;
  void LoadCellContents() override;

  // ---- IDropDownOwnerEh: the calendar and the calculator ask to be closed.
  void CloseUp(bool Accept) override { CloseList(Accept); }

  TCustomDBGridEh* DBGrid() const;
  // The grid's column at its current column index, or null.
  TColumnEh* Column() const;

  // 0 none, 1 ellipsis, 2 pick list, 3 lookup list, 4 date, 5 up-down, 6 drop-down,
  // 7 alternate up-down, 8 alternate drop-down, 9 alternate drop-down on a date field.
  int EditStyle() const { return editStyle_; }
  TWinControl* ActiveDropDown() const { return activeDropDown_; }
  bool ListVisible() const { return listVisible_; }
  bool DroppedDown() const { return droppedDown_; }
  bool CloseLock() const { return closeLock_; }
  void SetCloseLock(bool Value) { closeLock_ = Value; }
  bool MRUListVisible() const;
  int ButtonsWidth() const { return buttonsWidth_; }
  bool EditorWordWrap() const { return editorWordWrap_; }
  int EditImageIndex() const { return editImageIndex_; }
  bool ReadOnlyFromParams() const { return readOnlyFromParams_; }
  bool UserTextChanged() const { return userTextChanged_; }
  TPopupListboxEh* PickListBox() const { return pickListBox_; }
  TMRUListboxEh* MRUListBox() const { return mruListBox_; }
  TPopupMonthCalendarEh* CalendarPopup() const { return calendarPopup_; }
  TPopupCalculatorEh* CalculatorPopup() const { return calculatorPopup_; }
  IPopupDataGridEh* LookupGrid() const { return lookupGrid_; }
  TDataSource* LookupSource() const { return lookupSource_; }
  // The button control of entry 0 (the default button) and of the column's button i + 1.
  TEditButtonControlEh* ButtonControl(int Index) const;
  int ButtonControlCount() const { return static_cast<int>(buttonControls_.size()); }
  // The rectangle the text is written in.
  TRect TextRect() { return EditTextRect(); }

  void OpenList();
  void CloseList(bool Accept);
  void OpenMRUList();
  void CloseMRUList(bool Accept);
  void RebuildButtons();

  // ---- The editor's buttons and drop-downs, its text area and the text typed into it
  virtual void RefreshImageIndex();
  virtual TEditButtonControlEh* NewButtonControl();
  virtual void MakeMRUListBox();
  virtual TPopupCalculatorEh* MakeCalculatorPopup();
  virtual void DefaultButtonPressed(bool Down);
  virtual TRect EditTextRect();
  virtual void ProcessTypedChars(AnsiString& Text);
  virtual void EditButtonClicked(TObject* Sender);
  virtual void EditButtonPressed(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
  virtual void ButtonMouseMoved(TObject* Sender, TShiftState Shift, int X, int Y);
  virtual void ButtonMouseReleased(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void AcceptMRUItem(const AnsiString& Item, bool& Accept);
  virtual void MRUListBoxResized(TObject* Sender);
  virtual void PaintEditorRequiredMark(TCanvas* ACanvas);
  virtual void EditorTextChanged();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void PaintWindow(HDC DC) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

 private:
  void ApplyEditStyle();
  void StepCellValue(bool Down);
  void SyncLookupValue();
  // Keys of the drop-downs; true when the key was used up.
  bool HandleListKeys(TMessage& Message);
  bool RouteToDropDown(TMessage& Message);
  void DeleteKey(Word& Key, TShiftState Shift);
  void BackspaceKey(Word& Key);
  void WMPaste(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void CMCancelMode(TMessage& Message);
  bool IsDropDownWindow(HWND Window);
  bool LookupStyleEditable();
  // Finds the record of the lookup data set whose result text starts with Text
  // (without case); the found record stays current.
  bool LocateLookupText(const AnsiString& Text, bool Partial);
  Variant LookupKeyOfCurrent();
  void FollowLookupGrid();
  void SelectCompletion(int From);
  void SetTextAndEditText(const AnsiString& Text);
  bool ModifyRecordAllowed();
  void PickListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PickListImageIndex(TObject* Sender, int ItemIndex, int& ImageIndex);
  void MRUListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void LookupGridCloseUp(TObject* Sender, bool Accept);
  void LookupColumnMoved(TObject* Sender, int FromIndex, int ToIndex);
  bool TakeQueuedTrailByte(char& Trail, bool Remove);

  TControlCanvas* editCanvas_ = nullptr;
  TWinControl* activeDropDown_ = nullptr;
  int buttonsWidth_ = 0;
  AnsiString typedChars_;
  IPopupDataGridEh* lookupGrid_ = nullptr;
  bool droppedDown_ = false;
  std::vector<std::pair<TShape*, TEditButtonControlEh*>> buttonControls_;
  int editStyle_ = 0;
  bool lookupColumnsMoved_ = false;
  bool listVisible_ = false;
  bool closeLock_ = false;
  TDataSource* lookupSource_ = nullptr;
  TMRUListEh* mruList_ = nullptr;
  TMRUListboxEh* mruListBox_ = nullptr;
  bool noClickCloseUp_ = false;
  TPopupListboxEh* pickListBox_ = nullptr;
  TPopupCalculatorEh* calculatorPopup_ = nullptr;
  TPopupMonthCalendarEh* calendarPopup_ = nullptr;
  bool readOnlyFromParams_ = false;
  bool userTextChanged_ = false;
  bool editorWordWrap_ = false;
  int editImageIndex_ = -1;
  bool mruDroppedDown_ = false;
};

// A field of any number type (integer, large integer, auto-increment, float, currency, BCD).
bool IsNumericFieldOf(TField* f);
// The button style of a column's button kind (its edit style number).
TEditButtonStyleEh StyleOfButtonKind(int Kind);
