// The text editor with an input mask and its settings, shared with in-place use so that
// a container formats and checks values with the same mask without an editor control.
#pragma once

#include "cx/editors/text/cxMaskEditModes.h"
#include "cx/editors/text/cxTextEdit.h"

BRI_RESOURCESTRING(cxSMaskEditInvalidEditValue, "The edit value is invalid")
BRI_RESOURCESTRING(cxSEditMaskEditDescription, "MaskEdit|Represents a generic masked edit control.")

class TcxCustomMaskEdit;

// The settings object is itself the IcxMaskEditModeSettings that a mode reads, either through its
// editor or directly when the mode has none. Two masks have to be kept apart here: the stored one,
// and the effective one that GetEffectiveEditMask gives.
class TcxCustomMaskEditProperties : public TcxCustomTextEditProperties, public IcxMaskEditModeSettings {
  BRI_CLASS(TcxCustomMaskEditProperties, TcxCustomTextEditProperties)
 public:
  explicit TcxCustomMaskEditProperties(TPersistent* AOwner);
  ~TcxCustomMaskEditProperties() override;

  void Assign(TPersistent* Source) override;
  int GetDisplayFormatOptions() override;
  TClass GetEditClass() override;
  bool IsEditValueValid(const Variant& AEditValue) override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  void ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText, TcxCustomEdit* AEdit,
                            bool& AError) override;
  void DisplayFormatChanged() override;
  void SetCharCase(TEditCharCase Value) override;
  bool UseLookupData() override;
  // A class returned here has to descend from TcxMaskEditCustomMode, because
  // TcxMaskEditCustomMode::Create refuses anything else.
  virtual TClass GetModeClass(TcxEditMaskKind AMaskKind);

  bool IsMasked();
  AnsiString GetEffectiveEditMask();
  // This is the effective mask, which need not equal StoredEditMask, so code that wants the raw
  // field must not read it here.
  TcxEditMask EditMask() { return GetEffectiveEditMask(); }
  void SetEditMask(const TcxEditMask& Value);
  TcxEditMaskKind MaskKind() const { return maskKind_; }
  void SetMaskKind(TcxEditMaskKind Value);
  bool AlwaysShowBlanksAndLiterals() const { return alwaysShowBlanksAndLiterals_; }
  void SetAlwaysShowBlanksAndLiterals(bool Value);
  void SetCaseInsensitive(bool Value);
  // Storing the flag is enough for the standard mode, which asks for it at each validation and so
  // needs no recompiling.
  void SetIgnoreMaskBlank(bool Value) { ignoreMaskBlank_ = Value; }
  AnsiString GetEmptyString() const { return emptyString_; }
  void SetEmptyString(const AnsiString& Value) { emptyString_ = Value; }
  // The stored mask, set by the editor when the mask kind changes its syntax.
  void SetStoredEditMask(const AnsiString& Value) { editMask_ = Value; }
  const AnsiString& StoredEditMask() const { return editMask_; }

  // IcxMaskEditModeSettings
  bool BeepOnError() const override { return TcxCustomEditProperties::BeepOnError(); }
  // TcxMaskEditCustomMode::Create hands this value to a regular expression mode while making it,
  // before a caller can compile a mask.
  bool CaseInsensitive() const override { return caseInsensitive_; }
  bool IgnoreMaskBlank() const override { return ignoreMaskBlank_; }
  // The standard mode's FormatText reads this, and any value but ecNormal changes the flag it
  // passes when fitting text to the mask.
  TEditCharCase CharCase() const override { return TcxCustomTextEditProperties::CharCase(); }

  static void Publish(TPublisher<TcxCustomMaskEditProperties>& p);

 private:
  // A mode of the kind without editor, compiled with the effective mask; nil when the
  // mask is blank.
  TcxMaskEditCustomMode* CreateCompiledMode();

  bool alwaysShowBlanksAndLiterals_ = false;
  // This has to agree with the Default(1) in PublishMaskEditCaseInsensitive, so change both
  // together.
  bool caseInsensitive_ = true;
  AnsiString editMask_;
  AnsiString emptyString_;
  bool ignoreMaskBlank_ = false;
  // PublishMaskEditMask names the same kind as its default, and the two must stay equal.
  TcxEditMaskKind maskKind_ = emkStandard;
  bool maxLengthResetting_ = false;
  TcxMaskEditCustomMode* displayMode_ = nullptr;
};

// Adds no state or behaviour to the base class, only a Publish routine of its own.
// TcxCustomMaskEdit names it as its settings class.
class TcxMaskEditProperties : public TcxCustomMaskEditProperties {
  BRI_CLASS(TcxMaskEditProperties, TcxCustomMaskEditProperties)
 public:
  explicit TcxMaskEditProperties(TPersistent* AOwner) : TcxCustomMaskEditProperties(AOwner) {}
  static void Publish(TPublisher<TcxMaskEditProperties>& p);
};

// The published properties of the masked editors' settings, one routine each (or for a
// pair always published together).
template <class P>
void PublishMaskEditCaseInsensitive(TPublisher<P>& p) {
  p.Prop(
       "CaseInsensitive", [](P* o) { return o->CaseInsensitive(); }, &P::SetCaseInsensitive)
      .Default(1);
}
template <class P>
void PublishMaskEditIgnoreMaskBlank(TPublisher<P>& p) {
  p.Prop(
       "IgnoreMaskBlank", [](P* o) { return o->IgnoreMaskBlank(); }, &P::SetIgnoreMaskBlank)
      .Default(0);
}
template <class P>
void PublishMaskEditMask(TPublisher<P>& p) {
  p.Prop("MaskKind", &P::MaskKind, &P::SetMaskKind).Default(emkStandard);
  // The getter goes through EditMask(), so the published value is the effective mask and not the
  // stored field.
  p.Prop(
      "EditMask", [](P* o) { return o->EditMask(); }, &P::SetEditMask);
}

// What the masked editors' settings publish: those of the text editors, the mask and the
// lookup items.
template <class P>
void PublishMaskEditSettings(TPublisher<P>& p) {
  PublishTextEditSettings(p);
  PublishEditAlignment(p);
  PublishEditAutoSelect(p);
  PublishEditBeepOnError(p);
  PublishMaskEditCaseInsensitive(p);
  PublishTextEditEchoMode(p);
  PublishMaskEditIgnoreMaskBlank(p);
  PublishTextEditLookupItems(p);
  PublishTextEditLookupItemsSorted(p);
  PublishMaskEditMask(p);
  PublishTextEditEchoAndAlignment(p);
  PublishEditValidateOnEnter(p, true);
  PublishTextEditOnNewLookupDisplayText(p);
}

// The editor and its mode call each other: the editor owns the inner text and selection, and the
// mode reads and changes them through the IcxMaskEditModeHost overrides. Settings reach the mode
// the same way, through GetModeSettings, so a mode with an editor follows whatever
// ActiveProperties returns at that moment.
class TcxCustomMaskEdit : public TcxCustomTextEdit, public IcxMaskEditModeHost {
  BRI_CLASS(TcxCustomMaskEdit, TcxCustomTextEdit)
 public:
  explicit TcxCustomMaskEdit(TComponent* AOwner);
  ~TcxCustomMaskEdit() override;

  // The cast is unchecked. It holds only while the effective settings descend from
  // TcxCustomMaskEditProperties, which binds each class that overrides GetPropertiesClass.
  TcxCustomMaskEditProperties* ActiveProperties() {
    return static_cast<TcxCustomMaskEditProperties*>(GetEffectiveProperties());
  }
  TcxCustomMaskEditProperties* Properties() {
    return static_cast<TcxCustomMaskEditProperties*>(TcxCustomEdit::Properties());
  }
  // The mode, made for the standard kind on first use.
  TcxMaskEditCustomMode* Mode();
  bool InternalInput() const { return internalInput_; }
  bool Selecting() const { return selecting_; }
  const AnsiString& MaskedText() const { return maskedText_; }

  // The text editor's operations as a masked editor answers them.
  void InnerEditChanged(TObject* Sender) override;
  void HandleKeyDown(Word& Key, TShiftState Shift) override;
  void HandleKeyPress(char& Key) override;
  void SetDisplayValueInternal(const Variant& Value) override;
  void ResetDisplayFromEditValue() override;
  void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString& AErrorText) override;
  AnsiString GetEditingText() override;
  bool IsEditingTextValid(const AnsiString& AText) override;
  void CutToClipboard() override;
  void PasteFromClipboard() override;
  void SetSelText(const AnsiString& Value) override;
  void SetSelStart(int Value) override;
  void SetSelLength(int Value) override;
  void UpdateInnerEditState(TObject* AProperties) override;
  // Both this class and TcxMaskEdit cast their settings without a check on the strength of this
  // answer. An override below TcxMaskEdit has to return TcxMaskEditProperties or a descendant.
  TClass GetPropertiesClass() override { return TcxMaskEditProperties::StaticClass(); }

  // The masked editor's own operations.
  bool ProcessSpecialInput(char& AChar, int APosition) override;
  virtual void SynchronizeMaskText();

  // IcxMaskEditModeHost
  IcxMaskEditModeSettings* GetModeSettings() override { return ActiveProperties(); }
  bool IsModeEditActive() override { return !IsInplaceInactive(); }
  bool HasModeWindow() override { return HandleAllocated(); }
  bool IsModeEditModified() override { return Modified(); }
  AnsiString GetPreparedDisplayText() override;
  AnsiString GetInnerText() override;
  void SetInnerEditText(const AnsiString& AText) override { SetInnerEditValue(Variant(AText)); }
  int GetModeSelStart() override;
  int GetModeSelLength() override;
  void SetModeSelStart(int AValue) override;
  void SetModeSelLength(int AValue) override;
  // Both bases declare this name, so the qualifier is needed to reach the text editor's version
  // instead of recursing.
  int GetCaretCharIndex() override { return TcxCustomTextEdit::GetCaretCharIndex(); }
  bool IsSelecting() override { return selecting_; }
  void SendKeyToSelf(Word AKey) override;
  void SendTextToSelf(const AnsiString& AText) override;
  // With no inner edit the answer is 0, which the standard mode's ProcessChar takes to mean that
  // no trail byte is waiting.
  char GetPendingTrailByte() override {
    IcxInnerTextEdit* inner = GetInnerTextEditIntf();
    return inner ? inner->GetPendingTrailByte() : 0;
  }
  // The standard mode's UpdateEditValue comes through here with the empty text of a newly compiled
  // mask.
  void SetEditValueForMode(const AnsiString& AValue) override { SetEditValueIfAllowed(Variant(AValue)); }

  static void Publish(TPublisher<TcxCustomMaskEdit>& p) { (void)p; }

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void DoEnter() override;
  void Loaded() override;

 private:
  bool IsMasked() { return ActiveProperties()->IsMasked(); }
  void CompileMask(TcxCustomMaskEditProperties* AProperties);
  // The empty text comes from the mode, so the mask must be compiled before this is called. The
  // result is written into the active settings, not the editor, and an unmasked editor clears it
  // without asking for a mode.
  void RefreshEmptyString() { ActiveProperties()->SetEmptyString(IsMasked() ? Mode()->GetEmptyText() : AnsiString()); }

  // Around a key the mode handles: a text it changed without the inner edit's change
  // notification is reported as one when the key is done.
  class TcxMaskEditChangeWatch {
   public:
    // Construct it before the mode gets the key. No destructor reports the change, so each path
    // that handled the key has to call Done itself.
    explicit TcxMaskEditChangeWatch(TcxCustomMaskEdit* AEdit);
    void Done();

   private:
    TcxCustomMaskEdit* edit_;
    AnsiString text_;
    int changes_;
  };

  int innerEditChanges_ = 0;
  // Stays null until Mode() makes it, so go through Mode() unless a missing mode is an expected
  // case.
  TcxMaskEditCustomMode* mode_ = nullptr;
  bool internalInput_ = false;
  bool selecting_ = false;
  AnsiString maskedText_;
};

class TcxMaskEdit : public TcxCustomMaskEdit {
  BRI_CLASS(TcxMaskEdit, TcxCustomMaskEdit)
 public:
  explicit TcxMaskEdit(TComponent* AOwner) : TcxCustomMaskEdit(AOwner) {}
  // Hides the base version to give the narrower type. The inherited GetPropertiesClass is what
  // makes this cast hold.
  TcxMaskEditProperties* Properties() { return static_cast<TcxMaskEditProperties*>(TcxCustomEdit::Properties()); }
  TcxMaskEditProperties* GetProperties() { return Properties(); }
  // The editor keeps its own settings object and hands Value to Assign. The pointer is not stored
  // here, so the caller still has to manage Value.
  void SetProperties(TcxMaskEditProperties* Value) { Properties()->Assign(Value); }
  static void Publish(TPublisher<TcxMaskEdit>& p);
};
