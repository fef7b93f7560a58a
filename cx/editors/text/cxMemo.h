// The multi-line text editor's settings: scroll bars, returns, tabs and word wrapping,
// and the one-line display text it shows where the whole text does not fit.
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
  bool HasTextualValue(bool) override;
  bool IsMultiLine() override { return true; }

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
