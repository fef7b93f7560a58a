// Menus: menu items, popup menus shown as windows of their own, and their shortcuts.
#pragma once

#include "platform/vcl/actnlist.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/stdctrls.h"

#include <vector>

class TMenu;
class TCustomImageList;
class TChangeLink;

BRI_EXCEPTION(EMenuError, Exception)

BRI_ENUM(TPopupAlignment, paLeft, paRight, paCenter)
BRI_ENUM(TTrackButton, tbRightButton, tbLeftButton)
BRI_ENUM(TMenuBreak, mbNone, mbBreak, mbBarBreak)
// Automatic hot keys and line reduction: on, off, or as the parent item (or menu) has it.
BRI_ENUM(TMenuAutoFlag, maAutomatic, maManual, maParent)
using TMenuItemAutoFlag = TMenuAutoFlag;
BRI_ENUM(TFindItemKind, fkCommand, fkHandle, fkShortCut)
BRI_ENUM(TMenuAnimations, maLeftToRight, maRightToLeft, maTopToBottom, maBottomToTop, maNone)
using TMenuAnimation = TSet<TMenuAnimations>;

using TMenuDrawItemEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;
using TMenuMeasureItemEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
using TAdvancedMenuDrawItemEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;

class TMenuItem;

// The link between a menu item and its action.
class TMenuActionLink : public TActionLink {
  BRI_CLASS(TMenuActionLink, TActionLink)
 public:
  explicit TMenuActionLink(TMenuItem* AClient);
};

class TMenuItem : public TComponent {
  BRI_CLASS(TMenuItem, TComponent)
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;
  void BeforeDestruction() override;

  AnsiString Caption() const { return caption_; }
  void SetCaption(const AnsiString& v);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool v) { autoCheck_ = v; }
  TMenuItemAutoFlag AutoHotkeys() const { return autoHotkeys_; }
  void SetAutoHotkeys(TMenuItemAutoFlag v) { autoHotkeys_ = v; }
  TMenuItemAutoFlag AutoLineReduction() const { return autoLineReduction_; }
  void SetAutoLineReduction(TMenuItemAutoFlag v);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut v);
  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& v) { hint_ = v; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  // Images of the item's submenu (instead of the menu's).
  TCustomImageList* SubMenuImages() const { return subMenuImages_; }
  void SetSubMenuImages(TCustomImageList* v);
  // The item's own glyph, made on first use; shown when the menu has no image for it.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* v);
  bool HasBitmap() const;
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int v) { helpContext_ = v; }
  TMenuBreak Break() const { return break_; }
  void SetBreak(TMenuBreak v) { break_ = v; }
  TBasicAction* Action() const;
  void SetAction(TBasicAction* v);
  TMenuActionLink* ActionLink() const { return actionLink_; }
  bool IsLine() const { return caption_ == "-"; }
  // The number the item is known by in posted menu commands; unique in the process.
  int Command() const { return command_; }

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int i) const { return items_.at(i); }
  // The sub-items as a list whose walks (platform/core/walks.h, on this item's WalkGuard)
  // hear of each that is taken out or freed: a routine that keeps sub-items across calls
  // out to their handlers (the popup menu's tracker) walks them so.
  const std::vector<TMenuItem*>& ItemList() const { return items_; }
  TMenuItem* operator[](int i) const { return items_.at(i); }
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const;
  void SetMenuIndex(int v);
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  // Takes the item out of the list without freeing it.
  void Delete(int Index);
  void Remove(TMenuItem* Item);
  // Frees every sub-item.
  void Clear();
  int IndexOf(TMenuItem* Item) const;
  // The sub-item of this caption (hot keys ignored, case ignored), or null.
  TMenuItem* Find(const AnsiString& ACaption);
  TMenu* GetParentMenu() const;
  // Runs the item: OnClick or its action, when enabled (AutoCheck toggles first).
  virtual void Click();
  // Lets the action refresh the item's state before it is shown or run.
  void InitiateAction();

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

  TNotifyEvent OnClick;
  TMenuDrawItemEvent OnDrawItem;
  TMenuMeasureItemEvent OnMeasureItem;
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
  static void Publish(TPublisher<TMenuItem>& p);

 protected:
  void MenuChanged(bool Rebuild);
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);

 private:
  friend class TMenu;
  void DoActionChange(TObject* Sender);
  void TurnSiblingsOff();
  AnsiString caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool default_ = false;
  bool radioItem_ = false;
  int groupIndex_ = 0;
  bool autoCheck_ = false;
  TMenuItemAutoFlag autoHotkeys_ = maParent;
  TMenuItemAutoFlag autoLineReduction_ = maParent;
  TShortCut shortCut_ = 0;
  AnsiString hint_;
  int imageIndex_ = -1;
  TCustomImageList* subMenuImages_ = nullptr;
  TBitmap* bitmap_ = nullptr;
  int helpContext_ = 0;
  TMenuBreak break_ = mbNone;
  TMenuActionLink* actionLink_ = nullptr;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // for the root item
  int command_ = 0;
};

class TMenu : public TComponent {
  BRI_CLASS(TMenu, TComponent)
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  TMenuItem* Items() const { return items_; }
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* v);
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool v) { ownerDraw_ = v; }
  TMenuAutoFlag AutoHotkeys() const { return autoHotkeys_; }
  void SetAutoHotkeys(TMenuAutoFlag v) { autoHotkeys_ = v == maParent ? maAutomatic : v; }
  TMenuAutoFlag AutoLineReduction() const { return autoLineReduction_; }
  void SetAutoLineReduction(TMenuAutoFlag v) { autoLineReduction_ = v == maParent ? maAutomatic : v; }
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode v) { biDiMode_ = v; }
  bool ParentBiDiMode() const { return parentBiDiMode_; }
  void SetParentBiDiMode(bool v) { parentBiDiMode_ = v; }
  HWND WindowHandle() const { return windowHandle_; }
  void SetWindowHandle(HWND h) { windowHandle_ = h; }
  // Runs the item whose shortcut the key message is (enabled and visible items, their
  // parents enabled too); true when one ran.
  bool IsShortCut(TWMKey& Message);
  TMenuItem* FindItem(int Command) { return FindItem(Command, fkCommand); }
  // fkCommand: the item's Command; fkShortCut: the first item with that shortcut.
  TMenuItem* FindItem(int Value, TFindItemKind Kind);
  // Runs the item of a posted menu command; false when the command is not this menu's.
  bool DispatchCommand(int ACommand);
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TNotifyEvent OnChange;
  static void Publish(TPublisher<TMenu>& p);

 protected:
  friend class TMenuItem;
  virtual void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild);
  TMenuItem* items_;

 private:
  TCustomImageList* images_ = nullptr;
  bool ownerDraw_ = false;
  TMenuAutoFlag autoHotkeys_ = maAutomatic;
  TMenuAutoFlag autoLineReduction_ = maAutomatic;
  TBiDiMode biDiMode_ = bdLeftToRight;
  bool parentBiDiMode_ = true;
  HWND windowHandle_ = nullptr;
};

// The form's menu bar. No bar is drawn here; the menu's shortcuts still work through
// the form.
class TMainMenu : public TMenu {
  BRI_CLASS(TMainMenu, TMenu)
 public:
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
  bool AutoMerge() const { return autoMerge_; }
  void SetAutoMerge(bool v) { autoMerge_ = v; }
  static void Publish(TPublisher<TMainMenu>& p);

 private:
  bool autoMerge_ = false;
};

class TPopupMenu : public TMenu {
  BRI_CLASS(TPopupMenu, TMenu)
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  // Shows the menu at a screen point and runs it until an item is chosen or the menu is
  // dismissed (a modal loop of its own). The chosen item's command is posted to the
  // menus' shared window, so its Click runs once the menu has closed and the message
  // loop takes the command.
  virtual void Popup(int X, int Y);
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool v) { autoPopup_ = v; }
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* v) { popupComponent_ = v; }
  TPopupAlignment Alignment() const { return alignment_; }
  void SetAlignment(TPopupAlignment v) { alignment_ = v; }
  TTrackButton TrackButton() const { return trackButton_; }
  void SetTrackButton(TTrackButton v) { trackButton_ = v; }
  TMenuAnimation MenuAnimation() const { return menuAnimation_; }
  void SetMenuAnimation(TMenuAnimation v) { menuAnimation_ = v; }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int v) { helpContext_ = v; }
  TPoint PopupPoint() const { return popupPoint_; }
  // Closes the menu while it is shown (every level; nothing is chosen).
  void CloseMenu();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TNotifyEvent OnPopup;
  TNotifyEvent OnClose;
  static void Publish(TPublisher<TPopupMenu>& p);

 protected:
  virtual void DoPopup(TObject* Sender);
  virtual void DoClose();

 private:
  bool autoPopup_ = true;
  TComponent* popupComponent_ = nullptr;
  TPopupAlignment alignment_ = paLeft;
  TTrackButton trackButton_ = tbRightButton;
  TMenuAnimation menuAnimation_;
  int helpContext_ = 0;
  TPoint popupPoint_;
};

// The window every popup menu gives as its WindowHandle: a hidden window that takes the
// posted commands of the menus.
HWND PopupListWindow();
// The popup menu being shown now, or null; and where one of its shown items is on the
// screen (false when the item is not on a shown level).
TPopupMenu* ActivePopupMenu();
bool GetPopupItemScreenRect(TMenuItem* Item, TRect& R);
// The windows of the levels of the shown popup menu, the top level first.
std::vector<HWND> PopupMenuWindows();

// Makes a menu item in code, as the framework's NewItem does.
TMenuItem* NewItem(const AnsiString& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled, TNotifyEvent AOnClick,
                   int hCtx, const AnsiString& AName);
// A submenu item holding Items.
TMenuItem* NewSubMenu(const AnsiString& ACaption, int hCtx, const AnsiString& AName,
                      const std::vector<TMenuItem*>& Items, bool AEnabled = true);
TMenuItem* NewLine();
// A popup menu owned by Owner holding Items.
TPopupMenu* NewPopupMenu(TComponent* Owner, const AnsiString& AName, TPopupAlignment Alignment, bool AutoPopup,
                         const std::vector<TMenuItem*>& Items);
// The accelerator character of a caption ('&' before it), upper-cased; 0 when none.
char GetHotkey(const AnsiString& Text);
// The caption without its '&' marks ("&&" stays one '&').
AnsiString StripHotkey(const AnsiString& Text);
void RegisterMenuClasses();
