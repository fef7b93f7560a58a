// The bases of the library's windowless controls. TVxControl adds mouse enter and leave
// events, a bounds-change notification, a theme hook and the background protocol (a
// control drawn transparently over a parent that keeps a background bitmap copies its
// part of that bitmap). TVxBaseControl adds an image list followed through a change
// link and a bitmap-effect settings object; TVxBaseGraphicControl the Transparent switch
// and its repaint rule.
#pragma once

#include "auxlibs/vx/vxbackground.h"
#include "auxlibs/vx/vxcfcsettings.h"
#include "auxlibs/vx/vxclass.h"

// {E795105E-6BB6-4A44-84D3-2E9664BBC1FE}
struct IVxThemeControl : IInterface {
  virtual Byte ThemeMode() = 0;
  virtual void SetThemeMode(Byte Value) = 0;
  virtual bool UsesThemes() = 0;
};

// The library's transparency change, sent by a graphic control to itself.
constexpr UINT VXM_TRANSPARENTCHANGED = 45261;  // 0xB0CD

// Bounds-change kinds: bit 0 size, bit 1 position.
using TVxBoundsChangedEvent = TEvent<void(TObject* Sender, Byte Kind)>;

class TVxControl : public TGraphicControl, public IVxBackground, public IVxThemeControl {
  BRI_CLASS(TVxControl, TGraphicControl)
 public:
  explicit TVxControl(TComponent* AOwner);

  const TVxAboutVar& About() const { return about_; }
  void SetAbout(const TVxAboutVar& Value) { about_ = Value; }
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;
  TVxBoundsChangedEvent OnBoundsChanged;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

  virtual void ThemeChanged();
  bool UsesThemes() override { return false; }
  virtual void BoundsChanged(Byte Kind);
  virtual void MouseEntered();
  virtual void MouseLeft();
  // Invalidates, unless an update is open or the control loads, reads or goes.
  virtual void RefreshView();
  virtual bool NothingToPaint() { return true; }

  // The background protocol.
  TBitmap* BackgroundBitmap() override;
  bool HasBackgroundBitmap() override;
  // True when a part of the provider's background was copied.
  bool PaintBackgroundPart(TCanvas* Canvas, const TRect& Rect, TPoint Origin, int Reserved) override;
  bool IsTransparent() override { return false; }
  void BackgroundOffset(TPoint Point, TPoint& Result) override;
  int BackgroundReserved1() override { return 0; }
  void BackgroundChanged() override {}
  int BackgroundReserved2() override { return 0; }
  int BackgroundReserved3() override { return 0; }

  Byte ThemeMode() override { return themeMode_; }
  void SetThemeMode(Byte Value) override;

  // While an update is open nothing repaints; closing the last one repaints.
  void BeginUpdate() { update_.Begin(); }
  void EndUpdate();
  bool IsUpdating() const { return update_.Locked(); }
  void DrawDesignFrame();
  void FillBackground();

  static void Publish(TPublisher<TVxControl>& p);

 protected:
  bool Designing() const { return ComponentState().Contains(csDesigning); }

 private:
  TVxAboutVar about_;
  TUpdateCounter update_;
  Byte themeMode_ = 0;
};

class TVxBaseControl : public TVxControl {
  BRI_CLASS(TVxBaseControl, TVxControl)
 public:
  explicit TVxBaseControl(TComponent* AOwner);
  ~TVxBaseControl() override;

  TVxCustomImageList* ImageList() const { return imageList_; }
  void AssignImageList(TVxCustomImageList* List);
  TVxBitmapEffectObject* Effect() const { return effect_; }

  virtual bool UsesParentBackground() { return false; }
  virtual void ImageListChanged(TObject* Sender);
  void BackgroundChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DefineProperties(TFiler* Filer) override;

 private:
  TVxCustomImageList* imageList_ = nullptr;
  TVxChangeLink* link_;
  TVxBitmapEffectObject* effect_;
};

class TVxBaseGraphicControl : public TVxBaseControl {
  BRI_CLASS(TVxBaseGraphicControl, TVxBaseControl)
 public:
  explicit TVxBaseGraphicControl(TComponent* AOwner);

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  // Nothing while updating; a transparent control invalidates (its parent repaints
  // beneath it), an opaque one paints at once.
  void UpdateView();
  void RefreshView() override { UpdateView(); }
  bool IsTransparent() override { return transparent_; }
  bool UsesParentBackground() override { return HasBackgroundBitmap(); }
  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;

 private:
  bool transparent_ = true;
};
