// The multi-line text editor: its settings (scroll bars, returns, tabs, word wrapping),
// the one-line display text it shows where the whole text does not fit, the native
// multi-line edit inside it and the control.
#pragma once

#include "cx/editors/text/cxTextEdit.h"

BRI_RESOURCESTRING(cxSEditMemoDescription, "Memo|Represents an edit control that allows editing memo data")

// The display text outside the memo is cut at 250 characters.
constexpr int cxMemoDisplayTextLength = 250;

class TcxCustomMemoProperties : public TcxCustomTextEditProperties {
  BRI_CLASS(TcxCustomMemoProperties, TcxCustomTextEditProperties)
 public:
  explicit TcxCustomMemoProperties(TPersistent* AOwner);

  void Assign(TPersistent* Source) override;

  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle Value);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool Value);
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);

  bool HandlesTabKey() override { return wantTabs_; }
  // The first line, at most 250 characters of it.
  void GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) override;
  // The whole text.
  AnsiString GetFullDisplayText(const Variant& AEditValue) { return GetDisplayTextFocused(AEditValue, false); }
  int HasTextualValue(bool) override;
  bool IsMultiLine() override { return true; }
  TcxCustomEditViewDataClass GetViewDataClass() override;
  TClass GetViewInfoClass() override;
  TClass GetEditClass() override;

 private:
  TScrollStyle scrollBars_ = ssNone;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  bool wordWrap_ = true;
};

class TcxMemoProperties : public TcxCustomMemoProperties {
  BRI_CLASS(TcxMemoProperties, TcxCustomMemoProperties)
 public:
  explicit TcxMemoProperties(TPersistent* AOwner) : TcxCustomMemoProperties(AOwner) {}
  static void Publish(TPublisher<TcxMemoProperties>& p);
};

// ---------------------------------------------------------------------------------
// The memo editor

class TcxCustomMemoViewData : public TcxCustomTextEditViewData {
  BRI_CLASS(TcxCustomMemoViewData, TcxCustomTextEditViewData)
 public:
  // Properties of another editor are refused: this view data reads them as its own.
  TcxCustomMemoViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace);
  TcxCustomMemoProperties* GetMemoProperties() const { return static_cast<TcxCustomMemoProperties*>(Properties); }
  uint32_t GetDrawTextFlags() override;
  void AdjustTextRect(TRect& AMargins) override;
};

class TcxCustomMemoViewInfo : public TcxCustomTextEditViewInfo {
  BRI_CLASS(TcxCustomMemoViewInfo, TcxCustomTextEditViewInfo)
 public:
  TcxCustomMemoViewInfo() = default;
};

class TcxCustomMemo;

// The native multi-line edit inside a memo.
class TcxCustomInnerMemo : public TcxInnerTextEditLayer<TMemo> {
  BRI_CLASS(TcxCustomInnerMemo, TcxInnerTextEditLayer<TMemo>)
 public:
  explicit TcxCustomInnerMemo(TComponent* AOwner);

  bool IsMultiLine() override { return true; }
  TcxCustomMemo* OwnerMemo() const;
  void StoreWindowText(const AnsiString& Value) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void OwnerKeyPress(char& Key) override;
  void WndProc(TMessage& Message) override;

 private:
  friend class TcxCustomMemo;
  void ReplaceSelection(TMessage& Message);
  bool settingText_ = false;
};

// Posted to the memo to bring its scroll bars up to date once the text has changed.
constexpr UINT CM_UPDATEMEMOSCROLLBARS = 32872;

class TcxCustomMemo : public TcxCustomTextEdit {
  BRI_CLASS(TcxCustomMemo, TcxCustomTextEdit)
 public:
  explicit TcxCustomMemo(TComponent* AOwner);

  TcxCustomMemoProperties* ActiveProperties() {
    return static_cast<TcxCustomMemoProperties*>(GetEffectiveProperties());
  }
  TcxCustomMemoProperties* Properties() { return static_cast<TcxCustomMemoProperties*>(TcxCustomEdit::Properties()); }
  TcxCustomInnerMemo* InnerMemo();
  TStrings* Lines();
  void SetLines(TStrings* Value) { Lines()->Assign(Value); }

  bool HasScrollBars() override { return true; }
  void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) override;
  void AlignInnerEdit() override;
  void ApplyStyleToInnerEdit() override;
  bool IsEditingKey(Word Key, TShiftState Shift) override;
  void InnerEditChanged(TObject* Sender) override;
  void HandleKeyDown(Word& Key, TShiftState Shift) override;
  void InitializeViewData(TcxCustomEditViewData* AViewData) override;
  bool IsLeftAlignedOnEditing() override { return true; }
  bool ShouldForwardChar(char AChar) override { return AChar != '\r'; }
  void UpdateInnerEditState(TObject* AProperties) override;
  void ClearSelection() override;
  void CutToClipboard() override;
  void SetSelText(const AnsiString& Value) override;
  TClass GetPropertiesClass() override;
  // PageUp, PageDown, End and Home; the arrows only without Ctrl.
  virtual bool IsMemoNavigationKey(Word Key, bool ACtrl);

 protected:
  TClass GetInnerEditClass() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  // Lines read from a form resource become the edit value.
  void ReadState(TComponent* ReaderParent) override;

 private:
  friend class TcxCustomInnerMemo;
  void PostScrollBarsUpdate();
  void RefreshAfterEdit();
  bool clearing_ = false;
  bool aligningMemo_ = false;
};

class TcxMemo : public TcxCustomMemo {
  BRI_CLASS(TcxMemo, TcxCustomMemo)
 public:
  explicit TcxMemo(TComponent* AOwner) : TcxCustomMemo(AOwner) {}
  TcxMemoProperties* Properties() { return static_cast<TcxMemoProperties*>(TcxCustomEdit::Properties()); }
  TcxMemoProperties* GetProperties() { return Properties(); }
  TStrings* GetLines() { return Lines(); }
  static void Publish(TPublisher<TcxMemo>& p);
};
