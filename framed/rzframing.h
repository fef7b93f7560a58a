// The framing properties of the framed controls, written once: the link to a frame
// controller, the layered border of panels and labels, the state colours, and the frame
// styles of the framed editors. Each control says what a change means for it: some
// repaint the frame in the non-client area, some invalidate the whole control, some
// realign or resize. Beside them, small routines the controls share.
#pragma once

#include "framed/rzcommon.h"
#include "platform/core/owned.h"
#include "platform/vcl/themes.h"
#include "platform/win/winuser.h"

#include <cstdint>

// The window's user-interface state hides focus rectangles (UISF_HIDEFOCUS) or keyboard
// cues (UISF_HIDEACCEL) now.
inline bool UiStateHides(HWND Window, WORD Flag) {
  return Window && (static_cast<WORD>(SendMessageA(Window, WM_QUERYUISTATE, 0, 0)) & Flag) != 0;
}

// Enter with TabOnEnter: the key is swallowed and Tab is posted to the control, so the
// focus moves on. True when it was so.
inline bool TabOnEnterKey(TWinControl* Control, bool TabOnEnter, char& Key) {
  if (!TabOnEnter || Key != '\r') return false;
  Key = 0;
  PostMessageA(Control->Handle(), WM_KEYDOWN, VK_TAB, 0);
  return true;
}

// A canvas on the screen's device context, for measuring text; it gives the context back
// when it goes.
class TRzScreenCanvas {
 public:
  TRzScreenCanvas() : dc_(GetDC(nullptr)), canvas_(MakeOwned<TCanvas>()) { canvas_->SetHandle(dc_); }
  ~TRzScreenCanvas() {
    canvas_->SetHandle(nullptr);
    ReleaseDC(nullptr, dc_);
  }
  TRzScreenCanvas(const TRzScreenCanvas&) = delete;
  TRzScreenCanvas& operator=(const TRzScreenCanvas&) = delete;
  TCanvas* operator->() const { return canvas_.get(); }
  TCanvas* Get() const { return canvas_.get(); }

 private:
  HDC dc_;
  TOwned<TCanvas> canvas_;
};

// The link to a frame controller. The controller pushes its values into the control; the
// control leaves it when the control goes and forgets it when the controller goes.
template <class Base>
class TRzFrameClient : public Base {
 public:
  using Base::Base;
  ~TRzFrameClient() override {
    if (frameController_) frameController_->UnlinkControl(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    Base::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == frameController_) frameController_ = nullptr;
  }

  TRzFrameController* FrameController() const { return frameController_; }
  virtual void SetFrameController(TRzFrameController* v) {
    if (frameController_ == v) return;
    TRzFrameController* old = frameController_;
    frameController_ = v;
    rzframe::Relink(this, old, v);
  }
  TRzFrameControllerNotifications FrameControllerNotifications() const { return notifications_; }
  void SetFrameControllerNotifications(TRzFrameControllerNotifications v) { notifications_ = v; }
  // The linked controller supplies the property, so the control does not store it.
  bool ControllerSupplies(TRzFrameControllerProperty Property) const {
    return rzframe::ControllerSupplies(frameController_, notifications_, Property);
  }

 private:
  TRzFrameController* frameController_ = nullptr;
  TRzFrameControllerNotifications notifications_ = fcAllNotifications;
};

// The layered border of panels and labels: an outer and an inner frame style on chosen
// sides, the colours of the band between them and of their bevels and flat lines.
template <class Base>
class TRzLayeredBorder : public TRzFrameClient<Base> {
 public:
  using TRzFrameClient<Base>::TRzFrameClient;

  TFrameStyleEx BorderOuter() const { return borderOuter_; }
  virtual void SetBorderOuter(TFrameStyleEx v) { Store(borderOuter_, v, true); }
  TFrameStyleEx BorderInner() const { return borderInner_; }
  virtual void SetBorderInner(TFrameStyleEx v) { Store(borderInner_, v, true); }
  TSides BorderSides() const { return borderSides_; }
  virtual void SetBorderSides(TSides v) { Store(borderSides_, v, true); }
  TColor BorderColor() const { return borderColor_; }
  virtual void SetBorderColor(TColor v) { Store(borderColor_, v, false); }
  TColor BorderHighlight() const { return borderHighlight_; }
  virtual void SetBorderHighlight(TColor v) { Store(borderHighlight_, v, false); }
  TColor BorderShadow() const { return borderShadow_; }
  virtual void SetBorderShadow(TColor v) { Store(borderShadow_, v, false); }
  TColor FlatColor() const { return flatColor_; }
  virtual void SetFlatColor(TColor v) { Store(flatColor_, v, false); }
  int FlatColorAdjustment() const { return flatColorAdjustment_; }
  virtual void SetFlatColorAdjustment(int v) { Store(flatColorAdjustment_, v, false); }

  // The width a frame style takes on one side.
  static int FrameStyleWidth(TFrameStyleEx Style, int BevelWidth) {
    switch (Style) {
      case fsNone: return 0;
      case fsFlat: return 1;
      case fsStatus:
      case fsPopup: return BevelWidth;
      default: return 2;
    }
  }
  // Rect less the outer and inner frames on their sides; frames deeper than the rectangle
  // (a form text may give any width) leave it empty, never inside out.
  void InsetByBorders(TRect& Rect, int BevelWidth) const {
    const int64_t w =
        static_cast<int64_t>(FrameStyleWidth(borderOuter_, BevelWidth)) + FrameStyleWidth(borderInner_, BevelWidth);
    InsetSides(Rect, w, borderSides_.Contains(sdLeft), borderSides_.Contains(sdTop), borderSides_.Contains(sdRight),
               borderSides_.Contains(sdBottom));
  }

 protected:
  // A border property changed; Layout tells that the room the borders take may have.
  virtual void BorderChanged(bool Layout) = 0;

  TFrameStyleEx borderOuter_ = fsNone;
  TFrameStyleEx borderInner_ = fsNone;
  TSides borderSides_ = sdAllSides;
  TColor borderColor_ = clBtnFace;
  TColor borderHighlight_ = clBtnHighlight;
  TColor borderShadow_ = clBtnShadow;
  TColor flatColor_ = clBtnShadow;
  int flatColorAdjustment_ = 30;

 private:
  template <class T>
  void Store(T& field, T v, bool Layout) {
    if (field == v) return;
    field = v;
    BorderChanged(Layout);
  }
};

// The colours of the disabled, focused and read-only states.
template <class Base>
class TRzStateColors : public TRzFrameClient<Base> {
 public:
  using TRzFrameClient<Base>::TRzFrameClient;

  TColor DisabledColor() const { return disabledColor_; }
  virtual void SetDisabledColor(TColor v) { Store(disabledColor_, v, fcpDisabledColor); }
  TColor FocusColor() const { return focusColor_; }
  virtual void SetFocusColor(TColor v) { Store(focusColor_, v, fcpFocusColor); }
  TColor ReadOnlyColor() const { return readOnlyColor_; }
  virtual void SetReadOnlyColor(TColor v) { Store(readOnlyColor_, v, fcpReadOnlyColor); }
  bool ReadOnlyColorOnFocus() const { return readOnlyColorOnFocus_; }
  virtual void SetReadOnlyColorOnFocus(bool v) { Store(readOnlyColorOnFocus_, v, fcpReadOnlyColorOnFocus); }

 protected:
  // A state colour was written; Changed tells whether it differs from the old one.
  virtual void StateColorChanged(TRzFrameControllerProperty Which, bool Changed) = 0;
  // The state colour rule, Normal being the colour of the idle state.
  TColor StateColorFor(TColor Normal, bool ReadOnly) {
    return rzframe::StateColor(this->Enabled(), this->Focused(), ReadOnly, readOnlyColorOnFocus_, Normal,
                               disabledColor_, focusColor_, readOnlyColor_);
  }

  TColor disabledColor_ = clBtnFace;
  TColor focusColor_ = clWindow;
  TColor readOnlyColor_ = clInfoBk;
  bool readOnlyColorOnFocus_ = false;

 private:
  template <class T>
  void Store(T& field, T v, TRzFrameControllerProperty which) {
    bool changed = field != v;
    field = v;
    StateColorChanged(which, changed);
  }
};

// The frame of a framed editor (edit, combo box, list box): its styles normally and while
// hot, its colours and sides, and Color following the control's state.
template <class Base>
class TRzFramedControl : public TRzStateColors<Base> {
 public:
  using TRzStateColors<Base>::TRzStateColors;

  void DefineProperties(TFiler* Filer) override {
    Base::DefineProperties(Filer);
    rzframe::DefineLegacyFrameProperties(
        Filer,
        [this](bool flat) {
          SetFrameHotTrack(flat);
          if (flat) {
            SetFrameStyle(fsStatus);
            SetFrameHotStyle(fsLowered);
          }
        },
        [this](TFrameStyle s) { SetFrameHotStyle(s); });
  }

  // The colour shown while idle: Color as the user set it.
  TColor NormalColor() const { return normalColor_; }
  TColor FrameColor() const { return frameColor_; }
  virtual void SetFrameColor(TColor v) { StoreFrame(frameColor_, v); }
  TColor FrameHotColor() const { return frameHotColor_; }
  virtual void SetFrameHotColor(TColor v) { StoreFrame(frameHotColor_, v); }
  TFrameStyle FrameHotStyle() const { return frameHotStyle_; }
  virtual void SetFrameHotStyle(TFrameStyle v) { StoreFrame(frameHotStyle_, v); }
  TSides FrameSides() const { return frameSides_; }
  virtual void SetFrameSides(TSides v) { StoreFrame(frameSides_, v); }
  TFrameStyle FrameStyle() const { return frameStyle_; }
  virtual void SetFrameStyle(TFrameStyle v) { StoreFrame(frameStyle_, v); }
  bool FrameHotTrack() const { return frameHotTrack_; }
  virtual void SetFrameHotTrack(bool v) {
    if (frameHotTrack_ == v) return;
    frameHotTrack_ = v;
    if (v) {
      SetFrameVisible(true);
      if (!this->ComponentState().Contains(csLoading)) frameSides_ = sdAllSides;
    }
    FrameChanged();
    this->Invalidate();
  }
  bool FrameVisible() const { return frameVisible_; }
  virtual void SetFrameVisible(bool v) {
    if (frameVisible_ == v) return;
    frameVisible_ = v;
    FrameVisibleChanged();
  }
  TFramingPreference FramingPreference() const { return framingPreference_; }
  virtual void SetFramingPreference(TFramingPreference v) {
    if (framingPreference_ == v) return;
    framingPreference_ = v;
    if (v == fpCustomFraming) FrameChanged();
  }

 protected:
  // A frame property changed: the control repaints its frame.
  virtual void FrameChanged() = 0;
  // FrameVisible changed.
  virtual void FrameVisibleChanged() = 0;
  virtual bool IsReadOnlyNow() { return false; }
  virtual bool UsesThemedFrame() { return framingPreference_ == fpXPThemes && ThemesEnabled(); }

  TColor CurrentStateColor() { return this->StateColorFor(normalColor_, IsReadOnlyNow()); }
  // Color takes the state's colour; the colour-change handler must not take it for the
  // normal colour.
  virtual void RefreshStateColor() {
    if (this->ComponentState().Contains(csLoading)) return;
    updatingColor_ = true;
    auto done = Finally([this] { updatingColor_ = false; });
    this->SetColor(CurrentStateColor());
  }
  // A new state colour shows at once when the control is in that state.
  void StateColorChanged(TRzFrameControllerProperty Which, bool Changed) override {
    switch (Which) {
      case fcpDisabledColor:
        if (!this->Enabled()) RefreshStateColor();
        break;
      case fcpFocusColor:
        if (this->Focused()) RefreshStateColor();
        break;
      case fcpReadOnlyColor:
        if (IsReadOnlyNow()) RefreshStateColor();
        break;
      default:
        if (Changed) RefreshStateColor();
    }
  }
  // After CM_COLORCHANGED (Parent false) or CM_PARENTCOLORCHANGED (Parent true): a colour
  // the user gave becomes the normal colour, and the focus colour follows while the two
  // were the same. The state colours RefreshStateColor writes are not taken.
  void AdoptColor(bool Parent) {
    if (Parent ? !this->ParentColor() : updatingColor_) return;
    if (this->focusColor_ == normalColor_) this->focusColor_ = this->Color();
    normalColor_ = this->Color();
  }

  TColor frameColor_ = clBtnShadow;
  TColor frameHotColor_ = clBtnShadow;
  bool frameHotTrack_ = false;
  TFrameStyle frameHotStyle_ = fsFlatBold;
  TSides frameSides_ = sdAllSides;
  TFrameStyle frameStyle_ = fsFlat;
  bool frameVisible_ = false;
  TFramingPreference framingPreference_ = fpXPThemes;

 private:
  template <class T>
  void StoreFrame(T& field, T v) {
    if (field == v) return;
    field = v;
    FrameChanged();
  }

  TColor normalColor_ = clWindow;
  bool updatingColor_ = false;
};

// Publishes the framing properties of a framed editor class C, each stored only while no
// controller supplies it.
template <class C>
std::function<bool(TObject*)> Unsupplied(TRzFrameControllerProperty Property) {
  return [Property](TObject* o) { return !static_cast<C*>(o)->ControllerSupplies(Property); };
}

// FrameController and FrameControllerNotifications.
template <class C, class P>
void PublishFrameControllerLink(P& p) {
  p.Reference("FrameController", &C::FrameController, &C::SetFrameController);
  p.Prop("FrameControllerNotifications", &C::FrameControllerNotifications, &C::SetFrameControllerNotifications)
      .Default(0xFFFF);
}

// The layered border of panels and labels.
template <class C, class P>
void PublishLayeredBorder(P& p, TFrameStyleEx OuterDefault) {
  p.Prop("BorderColor", &C::BorderColor, &C::SetBorderColor).Default(clBtnFace);
  p.Prop("BorderHighlight", &C::BorderHighlight, &C::SetBorderHighlight).Default(clBtnHighlight);
  p.Prop("BorderInner", &C::BorderInner, &C::SetBorderInner).Default(fsNone);
  p.Prop("BorderOuter", &C::BorderOuter, &C::SetBorderOuter).Default(OuterDefault);
  p.Prop("BorderShadow", &C::BorderShadow, &C::SetBorderShadow).Default(clBtnShadow);
  p.Prop("BorderSides", &C::BorderSides, &C::SetBorderSides).Default(sdAllSides.Mask());
  p.Prop("FlatColor", &C::FlatColor, &C::SetFlatColor).Default(clBtnShadow);
  p.Prop("FlatColorAdjustment", &C::FlatColorAdjustment, &C::SetFlatColorAdjustment).Default(30);
  PublishFrameControllerLink<C>(p);
}

template <class C, class P>
void PublishFraming(P& p) {
  p.Prop("DisabledColor", &C::DisabledColor, &C::SetDisabledColor)
      .Default(clBtnFace)
      .StoredUnlessDefault(Unsupplied<C>(fcpDisabledColor));
  p.Prop("FocusColor", &C::FocusColor, &C::SetFocusColor).Default(clWindow).StoredUnlessDefault([](TObject* o) {
    C* c = static_cast<C*>(o);
    return !c->ControllerSupplies(fcpFocusColor) && ColorToRGB(c->FocusColor()) != ColorToRGB(c->Color());
  });
  p.Prop("FrameColor", &C::FrameColor, &C::SetFrameColor)
      .Default(clBtnShadow)
      .StoredUnlessDefault(Unsupplied<C>(fcpFrameColor));
  PublishFrameControllerLink<C>(p);
  p.Prop("FrameHotColor", &C::FrameHotColor, &C::SetFrameHotColor)
      .Default(clBtnShadow)
      .StoredUnlessDefault(Unsupplied<C>(fcpFrameHotColor));
  p.Prop("FrameHotStyle", &C::FrameHotStyle, &C::SetFrameHotStyle)
      .Default(fsFlatBold)
      .StoredUnlessDefault(Unsupplied<C>(fcpFrameHotStyle));
  p.Prop("FrameHotTrack", &C::FrameHotTrack, &C::SetFrameHotTrack)
      .Default(0)
      .StoredUnlessDefault(Unsupplied<C>(fcpFrameHotTrack));
  p.Prop("FrameSides", &C::FrameSides, &C::SetFrameSides)
      .Default(sdAllSides.Mask())
      .StoredUnlessDefault(Unsupplied<C>(fcpFrameSides));
  p.Prop("FrameStyle", &C::FrameStyle, &C::SetFrameStyle)
      .Default(fsFlat)
      .StoredUnlessDefault(Unsupplied<C>(fcpFrameStyle));
  p.Prop("FrameVisible", &C::FrameVisible, &C::SetFrameVisible)
      .Default(0)
      .StoredUnlessDefault(Unsupplied<C>(fcpFrameVisible));
  p.Prop("FramingPreference", &C::FramingPreference, &C::SetFramingPreference)
      .Default(fpXPThemes)
      .StoredUnlessDefault(Unsupplied<C>(fcpFramingPreference));
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Default(clWindow).StoredUnlessDefault([](TObject* o) {
    C* c = static_cast<C*>(o);
    return !c->ParentColor() && c->Enabled() && !c->ControllerSupplies(fcpColor);
  });
}

// ReadOnlyColor and ReadOnlyColorOnFocus of an editor that can be read-only.
template <class C, class P>
void PublishReadOnlyColors(P& p) {
  p.Prop("ReadOnlyColor", &C::ReadOnlyColor, &C::SetReadOnlyColor)
      .Default(clInfoBk)
      .StoredUnlessDefault(Unsupplied<C>(fcpReadOnlyColor));
  p.Prop("ReadOnlyColorOnFocus", &C::ReadOnlyColorOnFocus, &C::SetReadOnlyColorOnFocus)
      .Default(0)
      .StoredUnlessDefault(Unsupplied<C>(fcpReadOnlyColorOnFocus));
}
