// The framed list box: the platform list box with its own frame in the non-client area,
// hot tracking, state colours, incremental search, Tab-on-Enter, a horizontal scroll bar
// sized to the widest item, hints for items too wide for the box, an indent for owner-drawn
// items, and group header items drawn with their own font and colour band.
#pragma once

#include "framed/rzframing.h"
#include "platform/vcl/stdctrls.h"

// Declares a list box in two layers: a custom class with the state, the message handlers and the
// virtual hooks, and a thin class that adds a constructor and a static Publish. Messages enter
// through the Dispatch and WndProc overrides, and drawing, item width and group handling go
// through virtual methods that a descendant can replace. Setters with a body here store a flag and
// do nothing more, while the other property setters are virtual so that a descendant can react to
// a change.
class THintWindow;
class TTimer;

// The frame comes from the TRzFramedControl template wrapped around the platform list box. The WM,
// CN and CM handlers are not virtual, so a descendant has to step in through Dispatch, WndProc or
// the virtual hooks.
class TRzCustomListBox : public TRzFramedControl<TCustomListBox> {
  BRI_CLASS(TRzCustomListBox, TCustomListBox)
 public:
  explicit TRzCustomListBox(TComponent* AOwner);
  ~TRzCustomListBox() override;
  void Dispatch(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;

  bool IncrementalSearch() const { return incrementalSearch_; }
  // Stores the flag only: text already held in searchString_ stays there when the search is turned
  // off.
  void SetIncrementalSearch(bool v) { incrementalSearch_ = v; }
  bool BeepOnInvalidKey() const { return beepOnInvalidKey_; }
  void SetBeepOnInvalidKey(bool v) { beepOnInvalidKey_ = v; }
  bool HorzScrollBar() const { return horzScrollBar_; }
  virtual void SetHorzScrollBar(bool v);
  // The extent last sent as the scrollable width.
  Word HorzExtent() const { return horzExtent_; }
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
  int OwnerDrawIndent() const { return ownerDrawIndent_; }
  virtual void SetOwnerDrawIndent(int v);
  bool ShowItemHints() const { return showItemHints_; }
  // Stores the flag only, so a hint window already on screen is not hidden by this call.
  void SetShowItemHints(bool v) { showItemHints_ = v; }
  bool UseGradients() const { return useGradients_; }
  virtual void SetUseGradients(bool v);
  TColor GroupColor() const { return groupColor_; }
  virtual void SetGroupColor(TColor v);
  bool GroupColorFromTheme() const { return groupColorFromTheme_; }
  virtual void SetGroupColorFromTheme(bool v);
  TFont* GroupFont() const { return groupFont_; }
  virtual void SetGroupFont(TFont* v);
  bool GroupFontChanged() const { return groupFontChanged_; }
  AnsiString GroupPrefix() const { return groupPrefix_; }
  virtual void SetGroupPrefix(const AnsiString& v);
  bool ShowGroups() const { return showGroups_; }
  virtual void SetShowGroups(bool v);
  // Returns a reference to the live buffer, so a caller that needs the text later must copy it.
  // GroupPrefix returns a copy.
  const AnsiString& SearchString() const { return searchString_; }
  TTimer* SearchTimer() const { return searchTimer_; }
  // Can be null: the field starts that way, so callers must check before use.
  THintWindow* ItemHintWindow() const { return hintWindow_; }
  bool FrameIsHot();

  virtual int FindItem(const AnsiString& Text);
  virtual bool IsGroupItem(int Index);
  virtual bool IsInGroup(int Index);
  virtual int FindGroupHeader(int Index);
  virtual int GroupOrdinal(int Index);
  AnsiString GetItemText(int Index);
  // In a multi-select box every item; a single-select box keeps its selection.
  void SelectAll();

  TNotifyEvent OnMatch;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnDeleteItems;

 protected:
  virtual void SetMouseOverFrame(int Which, bool Value);
  virtual void RepaintFrame();
  // Goes through the virtual RepaintFrame, so a descendant that overrides RepaintFrame changes
  // what happens here too.
  void FrameChanged() override { RepaintFrame(); }
  void FrameVisibleChanged() override;
  // Virtual so that a descendant can use another indent for drawing while the stored property
  // value stays as set.
  virtual int GetOwnerDrawIndent() { return ownerDrawIndent_; }
  virtual void FitItemHeightToFont();
  // Text is an output: whatever the caller passes in is cleared, so by default nothing is added in
  // front of an item.
  virtual void ItemWidthPrefix(AnsiString& Text) { Text.clear(); }
  virtual void GroupFontChangedHook() {}
  virtual void DoDrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
  virtual void DrawGroupItem(int Index, const TRect& Rect, TOwnerDrawState State);
  // Extent is a 16-bit Word, so callers must keep the width at or below 65535; 70000 would arrive
  // as 4464.
  virtual void SetHorzExtent(Word Extent);
  virtual TStrings* GetItems() { return Items(); }
  virtual void UpdateHorzExtent();
  virtual void DefaultDrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
  virtual void DoMatch();
  virtual void DoDeleteItems();
  void InvalidKeyPressed();
  void SearchAndSelect(const AnsiString& Text, TMessage& Message);
  void UpdateItemHint(int X, int Y);
  void HideItemHint();

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
  void Resize() override;
  void ChangeScale(int M, int D) override;

  void WMLButtonDown(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void CNDrawItem(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

 private:
  void SearchTimerExpired(TObject* Sender);
  void GroupFontChange(TObject* Sender);
  bool ItemsUpdating();

  bool incrementalSearch_ = true;
  bool beepOnInvalidKey_ = true;
  Word horzExtent_ = 0;
  bool horzScrollBar_ = false;
  AnsiString searchString_;
  // This pointer, groupFont_ and frameCanvas_ have no initialiser, so the constructor must set all
  // three before anything reads them.
  TTimer* searchTimer_;
  int searching_ = 0;
  char pendingLead_ = 0;
  bool tabOnEnter_ = false;
  int ownerDrawIndent_ = 0;
  bool showItemHints_ = true;
  THintWindow* hintWindow_ = nullptr;
  bool useGradients_ = true;
  TColor groupColor_ = clInactiveCaptionText;
  bool groupColorFromTheme_ = true;
  TFont* groupFont_;
  bool groupFontChanged_ = false;
  // A prefix is in place from the start although showGroups_ begins false, so groups can be
  // switched on without setting one first.
  AnsiString groupPrefix_ = "//";
  bool showGroups_ = false;
  TCanvas* frameCanvas_;
  bool overControl_ = false;
};

// Adds no state and overrides nothing itself; a change in behaviour belongs in the base class,
// where other descendants get it too.
class TRzListBox : public TRzCustomListBox {
  BRI_CLASS(TRzListBox, TRzCustomListBox)
 public:
  explicit TRzListBox(TComponent* AOwner) : TRzCustomListBox(AOwner) {}
  static void Publish(TPublisher<TRzListBox>& p);
};
