// The hyperlink editor: a text editor whose text is a link, drawn underlined in the link
// colour and opened through the desktop by a key, a double click or a single click.
#pragma once

#include "cx/editors/text/cxTextEdit.h"

class TcxCustomHyperLinkEdit;

// Adds two things to the text view info: the link font for cells, and a button-like answer for the
// whole area in single-click mode.
class TcxHyperLinkEditViewInfo : public TcxCustomTextEditViewInfo {
  BRI_CLASS(TcxHyperLinkEditViewInfo, TcxCustomTextEditViewInfo)
 public:
  TcxHyperLinkEditViewInfo() = default;
  bool IsAnyButtonPressed() override;
  // The qualified name bypasses virtual dispatch, so a subclass that overrides IsAnyButtonPressed
  // has to override this method too if both answers are to agree. The point is ignored.
  bool HasButtonAt(const TPoint&) override { return TcxHyperLinkEditViewInfo::IsAnyButtonPressed(); }
  // Cells painted without an editor draw the link look themselves.
  void PrepareCanvasFont(TCanvas* ACanvas) override;
};

// Lets the base do the layout first and then adjusts its result, which is why the link colour
// survives the base calculation.
class TcxHyperLinkEditViewData : public TcxCustomTextEditViewData {
  BRI_CLASS(TcxHyperLinkEditViewData, TcxCustomTextEditViewData)
 public:
  using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
};

// Stores no colour of its own. Both answers are worked out on each request, so a new LinkColor
// takes effect without being copied into the style.
class TcxHyperLinkStyle : public TcxEditStyle {
  BRI_CLASS(TcxHyperLinkStyle, TcxEditStyle)
 public:
  using TcxEditStyle::TcxEditStyle;
  TColor GetResolvedTextColor() override;
  TFontStyles GetResolvedTextStyle() override;
};

// Holds the link settings and names the editor, style, view data and view info classes that belong
// to them. A subclass that returns another editor or style class should stay within these
// families, because the editor casts to them unchecked.
class TcxCustomHyperLinkEditProperties : public TcxCustomTextEditProperties {
  BRI_CLASS(TcxCustomHyperLinkEditProperties, TcxCustomTextEditProperties)
 public:
  explicit TcxCustomHyperLinkEditProperties(TPersistent* AOwner);
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;

  TClass GetEditClass() override;
  TcxContainerStyleClass GetStyleClass() override { return ContainerStyleClassOf<TcxHyperLinkStyle>(); }
  TcxCustomEditViewDataClass GetViewDataClass() override { return EditViewDataClassOf<TcxHyperLinkEditViewData>(); }
  TClass GetViewInfoClass() override { return TcxHyperLinkEditViewInfo::StaticClass(); }
  // SingleClick sets bit 0 and leaves the base flags in place: base flags of 6 give 7 with it on
  // and 6 with it off.
  int GetFeatureFlags() override { return TcxCustomTextEditProperties::GetFeatureFlags() | (singleClick_ ? 1 : 0); }
  void ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText, TcxCustomEdit* AEdit,
                            bool& AError) override;

  // The prefix in front of a trimmed text that does not begin with it; otherwise the
  // text as it stands.
  virtual AnsiString GetLinkText(const AnsiString& AText);

  bool AutoComplete() const { return autoComplete_; }
  // Sends no Changed, since the value is next read when a display value is validated.
  void SetAutoComplete(bool Value) { autoComplete_ = Value; }
  TColor LinkColor() const { return linkColor_; }
  void SetLinkColor(TColor Value);
  AnsiString Prefix() const { return prefix_; }
  // Takes effect at the next GetLinkText; text that was completed earlier keeps the old prefix.
  void SetPrefix(const AnsiString& Value) { prefix_ = Value; }
  bool SingleClick() const { return singleClick_; }
  void SetSingleClick(bool Value);
  TShortCut StartKey() const { return startKey_; }
  // Zero switches the key off, because KeyDown ignores a zero shortcut.
  void SetStartKey(TShortCut Value) { startKey_ = Value; }
  // When this is set on the editor's own or the effective properties, StartLink calls it instead
  // of opening the link.
  TNotifyEvent OnStartClick;

 private:
  bool autoComplete_ = true;
  TColor linkColor_ = clBlue;
  // Has no initialiser here because the constructor fills in the translated default, the same text
  // DefineProperties compares with to decide whether to write the prefix.
  AnsiString prefix_;
  bool singleClick_ = false;
  TShortCut startKey_ = 0x400D;  // Ctrl+Enter
};

// Publishes the settings that the custom base implements, so another subclass of the base can
// choose its own set of published properties.
class TcxHyperLinkEditProperties : public TcxCustomHyperLinkEditProperties {
  BRI_CLASS(TcxHyperLinkEditProperties, TcxCustomHyperLinkEditProperties)
 public:
  explicit TcxHyperLinkEditProperties(TPersistent* AOwner) : TcxCustomHyperLinkEditProperties(AOwner) {}
  static void Publish(TPublisher<TcxHyperLinkEditProperties>& p);
};

// Turns key and mouse input into StartLink calls. The mode comes from ActiveProperties at each
// event, so switching SingleClick works on a live editor at once.
class TcxCustomHyperLinkEdit : public TcxCustomTextEdit {
  BRI_CLASS(TcxCustomHyperLinkEdit, TcxCustomTextEdit)
 public:
  explicit TcxCustomHyperLinkEdit(TComponent* AOwner) : TcxCustomTextEdit(AOwner) {}

  // The cast is unchecked: a repository item attached to this editor must supply properties
  // derived from TcxCustomHyperLinkEditProperties.
  TcxCustomHyperLinkEditProperties* ActiveProperties() {
    return static_cast<TcxCustomHyperLinkEditProperties*>(GetEffectiveProperties());
  }
  // Returns the editor's own object even while a repository item is in force; use ActiveProperties
  // for the settings that apply.
  TcxCustomHyperLinkEditProperties* Properties() {
    return static_cast<TcxCustomHyperLinkEditProperties*>(TcxCustomEdit::Properties());
  }
  // Opens the link; false when a handler took it or nothing could be opened.
  virtual bool StartLink();

  void UpdateInnerEditState(TObject* AProperties) override;
  void SelectAll() override;
  // In a cell the hand shows at once, so the replayed click opens the link.
  void ActivateByMouse(TShiftState AShift, int X, int Y, TcxCustomEditData*& AEditData) override;
  TClass GetPropertiesClass() override { return TcxHyperLinkEditProperties::StaticClass(); }

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseEnter(TControl* AControl) override;
  void MouseLeave(TControl* AControl) override;

 private:
  void SetCursors(TCursor ACursor);
  // The cursor that was in place before the hand. It is meaningful only while the hand shows.
  TCursor savedCursor_ = crDefault;
};

class TcxHyperLinkEdit : public TcxCustomHyperLinkEdit {
  BRI_CLASS(TcxHyperLinkEdit, TcxCustomHyperLinkEdit)
 public:
  explicit TcxHyperLinkEdit(TComponent* AOwner) : TcxCustomHyperLinkEdit(AOwner) {}
  TcxHyperLinkEditProperties* Properties() {
    return static_cast<TcxHyperLinkEditProperties*>(TcxCustomEdit::Properties());
  }
  TcxHyperLinkEditProperties* GetProperties() { return Properties(); }
  // Copies the settings into the editor's own object; Value stays with the caller.
  void SetProperties(TcxHyperLinkEditProperties* Value) { Properties()->Assign(Value); }
  // The cast relies on GetStyleClass of the properties naming TcxHyperLinkStyle.
  TcxHyperLinkStyle* Style() { return static_cast<TcxHyperLinkStyle*>(GetStyle()); }
  void SetStyle(TcxHyperLinkStyle* Value) { GetStyle()->Assign(Value); }
  static void Publish(TPublisher<TcxHyperLinkEdit>& p);
};
