// The radio group: a framed group box with one radio button per line of Items, laid out
// in columns, ItemIndex following the checked button, arrow keys moving between the
// buttons, an event that can refuse a change, and a read-only mode.
#pragma once

#include "framed/rzpanel.h"
#include "framed/rzradchk.h"

// Couples a group box with a vector of radio buttons that it lays out and styles. The group holds
// the item lines, the current index and one set of look settings for its items, while a button
// holds a pointer back to its group and handles its own mouse and key input. Two virtual hooks
// stand in the way of a change: CanModify() answers for the read-only flag and CanChange() for a
// particular new index. Because ApplyIndex() keeps the click handler out, an index set from code
// and one set by a click stay separate paths.
class TRzCustomRadioGroup;

using TRzIndexChangingEvent = TEvent<void(TObject* Sender, int NewIndex, bool& AllowChange)>;

// One button of a radio group; the group lays it out and styles it.
class TRzGroupButton : public TRzRadioButton {
  BRI_CLASS(TRzGroupButton, TRzRadioButton)
 public:
  // Owner is the group.
  explicit TRzGroupButton(TComponent* AOwner);
  ~TRzGroupButton() override;
  void Dispatch(TMessage& Message) override;
  TRzCustomRadioGroup* Group() const { return group_; }

 protected:
  // The group sizes its buttons.
  void AdjustGlyphButtonSize() override {}
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyPress(char& Key) override;
  void KeyDown(Word& Key, TShiftState Shift) override;

 private:
  void MoveFocus(bool Forward);
  // The typed link back to the group, so that input handled in a button can reach the group's
  // protected members; the button does not own it.
  TRzCustomRadioGroup* group_;
  bool inClick_ = false;
};

class TRzCustomRadioGroup : public TRzCustomGroupBox {
  BRI_CLASS(TRzCustomRadioGroup, TRzCustomGroupBox)
 public:
  explicit TRzCustomRadioGroup(TComponent* AOwner);
  ~TRzCustomRadioGroup() override;
  void Dispatch(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;
  // The framework calls this when another component is being freed. It matters here because
  // customGlyphImages_ is a raw pointer to an image list that can be destroyed before the group.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void FrameControllerChanged() override;
  // The items are never mirrored.
  void FlipChildren(bool) override {}

  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  // Buttons() comes through here as well, so overriding this one method changes what both return.
  virtual TRzGroupButton* GetButton(int Index) { return ListItem(buttons_, Index); }
  TRzGroupButton* Buttons(int Index) { return GetButton(Index); }
  // The base answer is just the inverse of the read-only flag. An override that adds a reason to
  // refuse should still include this one, or ReadOnly stops counting.
  virtual bool CanModify() { return !readOnly_; }

  TStrings* Items() const;
  virtual void SetItems(TStrings* v);
  int ItemIndex() const { return itemIndex_; }
  virtual void SetItemIndex(int v);
  int Columns() const { return columns_; }
  virtual void SetColumns(int v);
  TFont* ItemFont() const { return itemFont_; }
  virtual void SetItemFont(TFont* v);
  bool ItemFontChanged() const { return itemFontChanged_; }
  int ItemHeight() const { return itemHeight_; }
  virtual void SetItemHeight(int v);
  bool ItemHeightSet() const { return itemHeightSet_; }
  bool SpaceEvenly() const { return spaceEvenly_; }
  virtual void SetSpaceEvenly(bool v);
  int StartXPos() const { return startXPos_; }
  // The first argument picks the axis, 1 for X and 2 for Y: SetStartXPos(12) becomes
  // SetStartPos(1, 12). A descendant overrides SetStartPos() to catch both.
  void SetStartXPos(int v) { SetStartPos(1, v); }
  int StartYPos() const { return startYPos_; }
  void SetStartYPos(int v) { SetStartPos(2, v); }
  virtual void SetStartPos(int Index, int Value);
  int VerticalSpacing() const { return verticalSpacing_; }
  virtual void SetVerticalSpacing(int v);
  TBitmap* CustomGlyphs() const { return customGlyphs_; }
  virtual void SetCustomGlyphs(TBitmap* v);
  TCustomImageList* CustomGlyphImages() const { return customGlyphImages_; }
  virtual void SetCustomGlyphImages(TCustomImageList* v);
  bool UseCustomGlyphs() const { return useCustomGlyphs_; }
  virtual void SetUseCustomGlyphs(bool v);
  TColor TransparentColor() const { return transparentColor_; }
  virtual void SetTransparentColor(TColor v);
  TColor WinMaskColor() const { return winMaskColor_; }
  virtual void SetWinMaskColor(TColor v);
  bool LightTextStyle() const { return lightTextStyle_; }
  virtual void SetLightTextStyle(bool v);
  TTextStyle TextStyle() const { return textStyle_; }
  virtual void SetTextStyle(TTextStyle v);
  TColor TextHighlightColor() const { return textHighlightColor_; }
  virtual void SetTextHighlightColor(TColor v);
  TColor TextShadowColor() const { return textShadowColor_; }
  virtual void SetTextShadowColor(TColor v);
  int TextShadowDepth() const { return textShadowDepth_; }
  virtual void SetTextShadowDepth(int v);
  bool TabOnEnter() const { return tabOnEnter_; }
  // Stores the flag without layout or repaint, and is not virtual, so a descendant cannot step in
  // here.
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
  TColor ItemFrameColor() const { return itemFrameColor_; }
  virtual void SetItemFrameColor(TColor v);
  bool ItemHotTrack() const { return itemHotTrack_; }
  virtual void SetItemHotTrack(bool v);
  TColor ItemHotTrackColor() const { return itemHotTrackColor_; }
  virtual void SetItemHotTrackColor(TColor v);
  TRzHotTrackColorType ItemHotTrackColorType() const { return itemHotTrackColorType_; }
  virtual void SetItemHotTrackColorType(TRzHotTrackColorType v);
  TColor ItemHighlightColor() const { return itemHighlightColor_; }
  virtual void SetItemHighlightColor(TColor v);
  bool ReadOnly() const { return readOnly_; }
  virtual void SetReadOnly(bool v);
  TColor ReadOnlyColor() const { return readOnlyColor_; }
  virtual void SetReadOnlyColor(TColor v);
  bool ReadOnlyColorOnFocus() const { return readOnlyColorOnFocus_; }
  virtual void SetReadOnlyColorOnFocus(bool v);
  void SetTransparent(bool v) override;
  void SetBannerHeight(int v) override;
  void SetGroupStyle(TRzGroupBoxStyle v) override;

  // AllowChange is a reference, so the handler answers by writing to it. NewIndex is a copy: a
  // handler can refuse the change but cannot redirect it to another item.
  TRzIndexChangingEvent OnChanging;

  // Lays the buttons out in columns and gives them the group's item settings.
  virtual void ArrangeButtons();

 protected:
  friend class TRzGroupButton;
  virtual void SetButtonCount(int Count);
  virtual void UpdateButtons();
  virtual bool CanChange(int NewIndex);
  void ButtonClick(TObject* Sender);
  void KeyPress(char& Key) override;
  // The new size is the old one times M over D, so 120 over 96 asks for a growth of one quarter.
  void ChangeScale(int M, int D) override;

 private:
  bool Reading();
  void ItemsChanged(TObject* Sender);
  void ItemFontChange(TObject* Sender);
  void CustomGlyphsChanged(TObject* Sender);
  void ImagesChanged(TObject* Sender);
  // Unchecks the old button, stores Index and checks its button, with the click handler
  // kept out.
  void ApplyIndex(int Index);
  // T is deduced from both arguments, so the field and the new value must have exactly the same
  // type; an int literal for a TColor field may need a cast.
  template <class T>
  void Store(T& field, T v);

  // The vector holds plain pointers and frees nothing itself. ButtonCount() is its size, so it
  // tells how many buttons exist, not how many lines Items has at that moment.
  std::vector<TRzGroupButton*> buttons_;
  TFont* itemFont_;
  bool itemFontChanged_ = false;
  TStringList* items_;
  // -1 is no valid position in buttons_, so code that looks up the current button has to test for
  // it first.
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
  bool spaceEvenly_ = false;
  int startXPos_ = 8;
  int startYPos_ = 2;
  int verticalSpacing_ = 3;
  int itemHeight_ = 17;
  bool itemHeightSet_ = false;
  int glyphWidth_ = 13, glyphHeight_ = 13;
  int numGlyphs_ = 6;
  TBitmap* customGlyphs_;
  // Null is the starting state, so test it before use.
  TCustomImageList* customGlyphImages_ = nullptr;
  TChangeLink* imagesLink_;
  bool useCustomGlyphs_ = false;
  TColor transparentColor_ = clOlive;
  TColor winMaskColor_ = clLime;
  bool lightTextStyle_ = false;
  TTextStyle textStyle_ = tsNormal;
  TColor textHighlightColor_ = clBtnHighlight;
  TColor textShadowColor_ = clBtnShadow;
  int textShadowDepth_ = 2;
  bool tabOnEnter_ = false;
  TColor itemFrameColor_ = clBtnShadow;
  bool itemHotTrack_ = false;
  TColor itemHotTrackColor_ = 0x149BF0;
  TRzHotTrackColorType itemHotTrackColorType_ = htctActual;
  TColor itemHighlightColor_ = clHighlight;
  bool readOnly_ = false;
  TColor readOnlyColor_ = clInfoBk;
  bool readOnlyColorOnFocus_ = false;
};

class TRzRadioGroup : public TRzCustomRadioGroup {
  BRI_CLASS(TRzRadioGroup, TRzCustomRadioGroup)
 public:
  explicit TRzRadioGroup(TComponent* AOwner) : TRzCustomRadioGroup(AOwner) {}
  // The custom base class declares no Publish(), so another descendant of it has to supply its own
  // list.
  static void Publish(TPublisher<TRzRadioGroup>& p);
};
