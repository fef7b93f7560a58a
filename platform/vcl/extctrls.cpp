// Shapes, bevels, images, paint boxes, timers, panels, splitters and radio groups.
#include "platform/vcl/extctrls.h"

#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

// Paints simple decorative and container controls, runs a timer from window messages and lets the
// mouse resize an aligned neighbour. Property setters typically return early on an equal value,
// store a new one and then start what depends on it: a repaint, a realign, a fresh window or a
// restarted timer. Owned pens, brushes, pictures and item lists report their own changes through
// OnChange, which leads to the same kind of refresh. A splitter drag runs from MouseDown through
// UpdateSize to MouseUp, sharing the sized control and the figures taken at the start. A radio
// group keeps one button per item but holds back building them while it loads.
const char* const SNoTimers = "Not enough timers available";
const char* const SImageCanvasNeedsBitmap = "Can only modify an image if it contains a bitmap";

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
  Canvas->Pen()->SetWidth(1);
  // Right and Bottom become the last pixels inside the rectangle, since the lines below are drawn
  // through pixels. They are moved back out after the loop. For example, a 10 by 10 rectangle at
  // the origin with Width 1 is drawn along 0 and 9 and comes back as 1, 1, 9, 9.
  --Rect.Bottom;
  --Rect.Right;
  // Once the frame has covered the rectangle, further lines would only go on inside out;
  // a width read from a form text may be any number.
  int drawn = 0;
  for (; drawn < Width && Rect.Left <= Rect.Right && Rect.Top <= Rect.Bottom; ++drawn) {
    TPoint tl(Rect.Left, Rect.Top), tr(Rect.Right, Rect.Top), bl(Rect.Left, Rect.Bottom), br(Rect.Right, Rect.Bottom);
    Canvas->Pen()->SetColor(TopColor);
    Canvas->Polyline({bl, tl, tr});
    Canvas->Pen()->SetColor(BottomColor);
    // A polyline leaves out its last pixel, so it ends one to the left of the corner to get the
    // bottom-left pixel painted too.
    --bl.X;
    Canvas->Polyline({tr, br, bl});
    InflateRect(Rect, -1, -1);
  }
  ++Rect.Bottom;
  ++Rect.Right;
  // The loop ran out of room before Width frames were drawn, so the rest of the width is still
  // taken off the rectangle. A zero or negative Width draws nothing and leaves Rect as it came.
  if (drawn < Width) ShrinkRect(Rect, static_cast<int64_t>(Width) - drawn);
}

// ---------------------------------------------------------------------------------
// TShape

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner) {
  controlStyle_.Include(csReplicatable);
  SetBoundsQuiet(0, 0, 65, 65);
  pen_.reset(new TPen);
  // A caller may change the pen or brush directly through Pen() or Brush(); without these handlers
  // such a change would not show until the next repaint.
  pen_->OnChange = TNotifyEvent(this, &TShape::StyleChanged);
  brush_.reset(new TBrush);
  brush_->OnChange = TNotifyEvent(this, &TShape::StyleChanged);
}

TShape::~TShape() { BeforeDestructionOnce(); }

void TShape::Publish(TPublisher<TShape>& p) {
  p.Object("Brush", &TShape::Brush);
  p.Object("Pen", &TShape::Pen);
  p.Prop("Shape", &TShape::Shape, &TShape::SetShape).Default(stRectangle);
}

void TShape::SetShape(TShapeType v) {
  if (shape_ == v) return;
  shape_ = v;
  Invalidate();
}

void TShape::StyleChanged(TObject*) { Invalidate(); }

// Fits the outline inside the control. A line of width pw lies half on each side of its path, so
// the path moves in by pw / 2 and shrinks by pw - 1. With a pen of 3 on a 65 pixel side, x is 1
// and w is 63: the path runs from 1 to 63 and the ink from 0 to 64.
void TShape::Paint() {
  TCanvas* c = TGraphicControl::Canvas();
  c->SetPen(pen_.get());
  c->SetBrush(brush_.get());
  int pw = pen_->Width();
  int x = pw / 2, y = x;
  int w = Width() - pw + 1, h = Height() - pw + 1;
  // A pen of width 0 still draws one pixel wide, so it needs the same size as a pen of 1; the
  // formula above gave one too many.
  if (pw == 0) {
    --w;
    --h;
  }
  int s = std::min(w, h);
  // The regular shapes take the shorter side for both directions and sit in the middle of the
  // longer one. With w 100 and h 60, s is 60 and x moves right by 20.
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (shape_) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: c->RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---------------------------------------------------------------------------------
// TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  controlStyle_.Include(csReplicatable);
  SetBoundsQuiet(0, 0, 50, 50);
}

void TBevel::Publish(TPublisher<TBevel>& p) {
  p.Prop("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
  p.Prop("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
}

void TBevel::SetShape(TBevelShape v) {
  if (shape_ == v) return;
  shape_ = v;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
  if (style_ == v) return;
  style_ = v;
  Invalidate();
}

// Draws with two colours whose roles swap between lowered and raised. The helpers capture c1 and
// c2 by reference, so a colour changed between two calls counts for the next one.
void TBevel::Paint() {
  TCanvas* c = Canvas();
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  // Each of the two polylines leaves out its last point, which the other one paints, so the four
  // corners are complete. r and b are therefore the last pixels, not one past them.
  auto rect = [&](int l, int t, int r, int b) {
    c->Pen()->SetColor(c1);
    c->Polyline({TPoint(l, b), TPoint(l, t), TPoint(r, t)});
    c->Pen()->SetColor(c2);
    c->Polyline({TPoint(r, t), TPoint(r, b), TPoint(l, b)});
  };
  auto line = [&](TColor col, int x1, int y1, int x2, int y2) {
    c->Pen()->SetColor(col);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  int w = Width(), h = Height();
  switch (shape_) {
    case bsBox: rect(0, 0, w - 1, h - 1); break;
    // The frame is two single-colour rectangles, one pixel apart. For a lowered style the
    // highlight one is drawn first at 1, 1 and the shadow one over it at 0, 0, which gives an
    // engraved line. The order matters where the two cross.
    case bsFrame: {
      TColor t = c1;
      c1 = c2;
      rect(1, 1, w - 1, h - 1);
      c2 = t;
      c1 = t;
      rect(0, 0, w - 2, h - 2);
      break;
    }
    case bsTopLine:
      // LineTo stops before its end point, so w as the end reaches the last column, w - 1.
      line(c1, 0, 0, w, 0);
      line(c2, 0, 1, w, 1);
      break;
    case bsBottomLine:
      line(c1, 0, h - 2, w, h - 2);
      line(c2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(c1, 0, 0, 0, h);
      line(c2, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(c1, w - 2, 0, w - 2, h);
      line(c2, w - 1, 0, w - 1, h);
      break;
    case bsSpacer: break;
  }
}

// ---------------------------------------------------------------------------------
// TPaintBox

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  controlStyle_.Include(csReplicatable);
  SetBoundsQuiet(0, 0, 105, 105);
}

void TPaintBox::Publish(TPublisher<TPaintBox>& p) {
  PublishControlLook(p, true);
  p.Event("OnPaint", &TPaintBox::OnPaint);
}

// The font and brush colour are set before the handler runs, so it starts from the control's own
// look. Without a handler nothing is drawn.
void TPaintBox::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  c->Brush()->SetColor(Color());
  if (OnPaint) OnPaint(this);
}

// ---------------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  controlStyle_.Include(csReplicatable);
  picture_.reset(new TPicture);
  picture_->OnChange = TNotifyEvent(this, &TImage::PictureChanged);
  SetBoundsQuiet(0, 0, 105, 105);
}

TImage::~TImage() { BeforeDestructionOnce(); }

void TImage::Publish(TPublisher<TImage>& p) {
  p.Prop("AutoSize", &TControl::AutoSize, &TImage::SetAutoSize).Default(0);
  p.Prop("Center", &TImage::Center, &TImage::SetCenter).Default(0);
  p.Object("Picture", &TImage::Picture);
  p.Prop("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(0);
  p.Prop("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(0);
  p.Prop("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(0);
}

// Gives access to the pixels of the picture, not to the surface the control is painted on; Paint
// has to name TGraphicControl::Canvas for that reason. Throws EInvalidOperation when the picture
// holds something other than a bitmap, such as an icon.
TCanvas* TImage::Canvas() {
  if (!picture_->Graphic()) {
    auto* bmp = new TBitmap;
    bmp->SetSize(Width(), Height());
    picture_->SetGraphic(bmp);
    // The local bitmap is released here, so the canvas must be taken from what the picture holds
    // now and not from this pointer.
    bmp->Free();
  }
  auto* bmp = dynamic_cast<TBitmap*>(picture_->Graphic());
  if (!bmp) throw EInvalidOperation(SImageCanvasNeedsBitmap);
  return bmp->Canvas();
}

// Works out the target in client coordinates. Stretch scales up or down, while Proportional alone
// only shrinks a picture that is too large. A 200 by 100 picture in a 100 by 100 client area with
// Proportional gets w 100 and h 50, and Center then moves it down by 25. An unscaled picture
// larger than the client area gets a negative offset when centred, so its middle shows.
TRect TImage::DestRect() {
  int w = picture_->Width(), h = picture_->Height();
  int cw = ClientWidth(), ch = ClientHeight();
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    if (proportional_ && w > 0 && h > 0) {
      double aspect = static_cast<double>(w) / h;
      // The longer side is fitted first. If the other side then sticks out, the fit is redone from
      // that one: 200 by 150 in 100 by 50 first gives 100 by 75, then 66 by 50.
      if (w > h) {
        w = cw;
        h = static_cast<int>(cw / aspect);
        if (h > ch) {
          h = ch;
          w = static_cast<int>(ch * aspect);
        }
      } else {
        h = ch;
        w = static_cast<int>(ch * aspect);
        if (w > cw) {
          w = cw;
          h = static_cast<int>(cw / aspect);
        }
      }
    } else {
      // Plain stretching ignores the aspect. A picture without width or height also ends here,
      // which avoids dividing by zero.
      w = cw;
      h = ch;
    }
  }
  TRect r(0, 0, w, h);
  if (center_) OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
  return r;
}

void TImage::Paint() {
  if (ComponentState().Contains(csDesigning)) {
    TCanvas* c = TGraphicControl::Canvas();
    c->Pen()->SetStyle(psDash);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(0, 0, Width(), Height());
  }
  TGraphic* g = picture_->Graphic();
  if (!g || g->Empty()) return;
  // Drawing may itself make the picture report a change. PictureChanged skips Invalidate while
  // this flag is set, since a repaint asked for from within Paint would go on without end. The old
  // value is put back, even when drawing throws, so a nested Paint does not clear the flag too
  // early.
  bool save = drawing_;
  drawing_ = true;
  auto done = Finally([&] { drawing_ = save; });
  TGraphicControl::Canvas()->StretchDraw(DestRect(), g);
}

// Runs after a change of the picture and after a change of a property that affects how it is
// placed. The size is adapted first, because the opacity test below compares the target with the
// control's current bounds. A picture with no size leaves the bounds alone.
void TImage::PictureChanged(TObject*) {
  if (AutoSize() && picture_->Width() > 0 && picture_->Height() > 0)
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  TGraphic* g = picture_->Graphic();
  bool opaque = false;
  if (g) {
    // Icons and metafiles keep their own transparency; other graphics follow the control's
    // property.
    if (!Is<TIcon>(g) && !Is<TMetafile>(g)) g->SetTransparent(transparent_);
    TRect d = DestRect();
    // The control counts as opaque only when a non-transparent picture covers it completely. A 50
    // by 50 picture, unstretched in a 105 by 105 control, leaves a margin that something else must
    // paint, so csOpaque has to go.
    opaque = !g->Transparent() && d.Left <= 0 && d.Top <= 0 && d.Right >= Width() && d.Bottom >= Height();
  }
  if (opaque) controlStyle_.Include(csOpaque);
  else controlStyle_.Exclude(csOpaque);
  if (!drawing_) Invalidate();
}

void TImage::SetStretch(bool v) {
  if (stretch_ == v) return;
  stretch_ = v;
  PictureChanged(this);
}

void TImage::SetCenter(bool v) {
  if (center_ == v) return;
  center_ = v;
  PictureChanged(this);
}

void TImage::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  PictureChanged(this);
}

void TImage::SetProportional(bool v) {
  if (proportional_ == v) return;
  proportional_ = v;
  PictureChanged(this);
}

void TImage::SetAutoSize(bool v) {
  // The base must store the value first, since PictureChanged reads AutoSize() to decide on the
  // new bounds.
  TGraphicControl::SetAutoSize(v);
  PictureChanged(this);
}

// ---------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { window_ = AllocateHWnd(TWndMethod(this, &TTimer::WndProc)); }

TTimer::~TTimer() { BeforeDestructionOnce(); }

// Stops the ticks before the window goes, then forgets the handle, so a later UpdateTimer returns
// at once instead of starting a timer on a destroyed window.
void TTimer::BeforeDestruction() {
  enabled_ = false;
  if (window_) {
    KillTimer(window_, 1);
    DeallocateHWnd(window_);
    window_ = nullptr;
  }
  TComponent::BeforeDestruction();
}

void TTimer::Publish(TPublisher<TTimer>& p) {
  p.Prop("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(1);
  p.Prop("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
  p.Event("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}

// Stops the running timer and starts it anew if there is an interval, a handler and permission to
// run. Any change therefore begins a full period: setting 500 when 900 of 1000 milliseconds have
// passed waits another 500. Stopping a timer that was not running does no harm.
void TTimer::UpdateTimer() {
  if (!window_) return;
  KillTimer(window_, 1);
  if (interval_ != 0 && enabled_ && onTimer_)
    if (SetTimer(window_, 1, interval_, nullptr) == 0) throw EOutOfResources(SNoTimers);
}

void TTimer::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned v) {
  if (interval_ == v) return;
  interval_ = v;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent v) {
  // There is no test for an equal handler, so assigning one restarts the period, and assigning an
  // empty one stops the ticks.
  onTimer_ = std::move(v);
  UpdateTimer();
}

void TTimer::Timer() {
  if (onTimer_) onTimer_(this);
}

void TTimer::WndProc(TMessage& M) {
  if (M.Msg == WM_TIMER) {
    if (!enabled_) return;  // a tick already queued when the timer stopped
    // An exception must not leave a window procedure and pass through the system's message
    // dispatch, so it is handed to the application here.
    try {
      Timer();
    } catch (Exception& e) {
      Application->HandleException(this, &e);
    }
    return;
  }
  M.Result = DefWindowProcA(window_, M.Msg, M.WParam, M.LParam);
}

// ---------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // Replaces the inherited style set as a whole, so a flag wanted from the base class has to be
  // listed here.
  controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                   csOpaque,          csDoubleClicks, csReplicatable};
  SetBoundsQuiet(0, 0, 185, 41);
  SetParentColor(false);
  SetColor(clBtnFace);
}

void TPanel::Publish(TPublisher<TPanel>& p) {
  p.Prop("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
  p.Prop("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
  p.Prop("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised);
  p.Prop("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
  p.Prop("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle).Default(bsNone);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  PublishControlLook(p, false);
  p.Prop("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint).Default(1);
  p.Prop("Locked", &TCustomPanel::Locked, &TCustomPanel::SetLocked).Default(0);
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (borderStyle_ == bsSingle) {
    if (NewStyleControls && Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  // With these class styles Windows would repaint the whole panel on every change of size. Without
  // them Dispatch decides, through FullRepaint and the caption.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Keeps aligned children off the bevels. With both bevels on and a width of 2, the area shrinks by
// 4 on top of what the base takes. The sum is 64 bits wide because two large widths could overflow
// an int.
void TCustomPanel::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  int64_t bevel = 0;
  if (bevelOuter_ != bvNone) bevel += bevelWidth_;
  if (bevelInner_ != bvNone) bevel += bevelWidth_;
  ShrinkRect(Rect, bevel);
}

// Works from the outside in: each Frame3D call leaves r as the area within the frame it drew, so
// the outer bevel, border, inner bevel and fill must keep this order. The caption goes last, over
// the fill.
void TCustomPanel::Paint() {
  // Indexed by alignment_, so the entries must stay in the order of TAlignment.
  static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  auto colors = [](TPanelBevel b, TColor& top, TColor& bottom) {
    top = b == bvLowered ? clBtnShadow : clBtnHighlight;
    bottom = b == bvLowered ? clBtnHighlight : clBtnShadow;
  };
  TColor top, bottom;
  if (bevelOuter_ != bvNone) {
    colors(bevelOuter_, top, bottom);
    Frame3D(c, r, top, bottom, bevelWidth_);
  }
  Frame3D(c, r, Color(), Color(), BorderWidth());
  if (bevelInner_ != bvNone) {
    colors(bevelInner_, top, bottom);
    Frame3D(c, r, top, bottom, bevelWidth_);
  }
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  AnsiString text = Caption();
  if (text.empty()) return;
  c->Brush()->SetStyle(bsClear);
  c->SetFont(Font());
  int fh = c->TextHeight("W");
  // Centres a band one text line high by hand. With r from 1 to 40 and a line height of 13, the
  // band runs from 14 to 27.
  r.Top = (r.Bottom + r.Top - fh) / 2;
  r.Bottom = r.Top + fh;
  UINT flags =
      static_cast<UINT>(DrawTextBiDiModeFlags(static_cast<int>(DT_EXPANDTABS | DT_VCENTER | kAlign[alignment_])));
  HDC dc = c->Handle();
  SetBkMode(dc, TRANSPARENT);
  RECT tr = r;
  // A disabled caption is drawn twice: a highlight copy one pixel down and right, then the shadow
  // copy at the normal place, which the shared call at the end draws. In the other order the
  // highlight would cover the text.
  if (!Enabled()) {
    OffsetRect(&tr, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr, flags);
    OffsetRect(&tr, -1, -1);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
  } else {
    SetTextColor(dc, ColorToRGB(Font()->Color()));
  }
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr, flags);
}

void TCustomPanel::SetAlignment(TAlignment v) {
  // The value passes through CheckedEnum because Paint uses it as an array index.
  if (alignment_ == CheckedEnum(v)) return;
  alignment_ = v;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel v) {
  if (bevelInner_ == v) return;
  bevelInner_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel v) {
  if (bevelOuter_ == v) return;
  bevelOuter_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int v) {
  // Widths below 1 are ignored, not raised to 1; a bevel is turned off by its kind, not by its
  // width.
  if (bevelWidth_ == v || v < 1) return;
  bevelWidth_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  // The border is part of the window styles set in CreateParams, so the window has to be made
  // again to show it.
  RecreateWnd();
}

void TCustomPanel::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED: Invalidate(); break;
    case WM_WINDOWPOSCHANGED:
      // The bevels move with the edges; a caption moves with the centre.
      if (fullRepaint_ || !Caption().empty()) Invalidate();
      TCustomControl::Dispatch(M);
      break;
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
      // The base handles the change first, so the repaint follows the updated state.
      TCustomControl::Dispatch(M);
      Invalidate();
      break;
    default: TCustomControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TSplitter

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetAlign(alLeft);
  SetBoundsQuiet(0, 0, 3, 100);
  SetCursor(crHSplit);
}

void TSplitter::Publish(TPublisher<TSplitter>& p) {
  p.Prop("Align", &TControl::Align, &TControl::SetAlign).Default(alLeft);
  p.Prop("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled).Default(0);
  p.Prop("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crHSplit);
  p.Prop("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
  p.Prop("ResizeStyle", &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle).Default(rsPattern);
  // The colour is stored only when the splitter has one of its own; otherwise it follows the
  // parent.
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Stored([](TObject* o) {
    return !static_cast<TControl*>(o)->ParentColor();
  });
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(1);
  p.Event("OnCanResize", &TSplitter::OnCanResize);
  p.Event("OnMoved", &TSplitter::OnMoved);
}

void TSplitter::SetBeveled(bool v) {
  if (beveled_ == v) return;
  beveled_ = v;
  Invalidate();
}

void TSplitter::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  if (!beveled_) return;
  // Pushes the short ends two pixels outside the bar, so only the long edges of the frame can be
  // seen.
  if (Align() == alLeft || Align() == alRight) InflateRect(r, -1, 2);
  else InflateRect(r, 2, -1);
  Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
}

// Tests a point one pixel beyond the splitter, on the side it is aligned to. A left-aligned
// splitter at 100 looks at 99, which a control from 0 to 100 contains. The first visible match in
// the parent's order wins. Without a parent, or with an alignment to no side, there is nothing to
// size.
TControl* TSplitter::FindControl() {
  TWinControl* p = Parent();
  if (!p) return nullptr;
  // The control aligned to the same side whose edge touches the splitter.
  TPoint edge(Left(), Top());
  switch (Align()) {
    case alLeft: --edge.X; break;
    case alRight: edge.X += Width(); break;
    case alTop: --edge.Y; break;
    case alBottom: edge.Y += Height(); break;
    default: return nullptr;
  }
  for (int i = 0; i < p->ControlCount(); ++i) {
    TControl* c = p->Controls(i);
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    TRect r = c->BoundsRect();
    if (Align() == alLeft || Align() == alRight) {
      if (r.Left <= edge.X && edge.X < r.Right) return c;
    } else if (r.Top <= edge.Y && edge.Y < r.Bottom) {
      return c;
    }
  }
  return nullptr;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // Drops a control left from an earlier drag, together with its notification, before a new one is
  // looked up.
  ReleaseControl();
  control_ = FindControl();
  if (!control_) return;
  // The sized control may end during the drag (a handler of the drag frees it).
  control_->FreeNotification(this);
  downPos_ = TPoint(Left() + X, Top() + Y);  // in the parent: the splitter moves while dragged
  bool horz = Align() == alLeft || Align() == alRight;
  startSize_ = horz ? control_->Width() : control_->Height();
  // The room the other controls leave: the client area less what else is aligned.
  TRect cr = Parent()->ClientRect();
  int used = 0;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    TControl* c = Parent()->Controls(i);
    if (c == control_ || !c->Visible()) continue;
    if (horz && (c->Align() == alLeft || c->Align() == alRight)) used += c->Width();
    if (!horz && (c->Align() == alTop || c->Align() == alBottom)) used += c->Height();
  }
  // The splitter is counted in used, as it has the same alignment. With a client width of 600, a
  // splitter of 3 and a minimum of 30, the control may grow to 567, which leaves 30 for what fills
  // the rest. The limit is taken once per drag.
  maxSize_ = (horz ? cr.Width() : cr.Height()) - used - minSize_;
}

// X and Y are in the parent's coordinates. The size comes from the start of the drag, not from the
// last move, so rounding or refused steps do not add up. On the right or bottom the direction is
// reversed: a press at 400 moved to 380 turns 200 into 220.
void TSplitter::UpdateSize(int X, int Y) {
  if (!control_) return;
  int delta = 0;
  switch (Align()) {
    case alLeft: delta = X - downPos_.X; break;
    case alRight: delta = downPos_.X - X; break;
    case alTop: delta = Y - downPos_.Y; break;
    case alBottom: delta = downPos_.Y - Y; break;
    default: return;
  }
  // In a tight parent maxSize_ can fall below minSize_. The inner max keeps the bounds in order,
  // which std::clamp requires, and the minimum wins.
  int size = std::clamp(startSize_ + delta, minSize_, std::max(minSize_, maxSize_));
  bool accept = true;
  // The handler gets the size by reference and may change it, for example to snap to steps, or
  // refuse it through accept.
  if (OnCanResize) OnCanResize(this, size, accept);
  if (!accept) return;
  if (Align() == alLeft || Align() == alRight) {
    if (size != control_->Width()) control_->SetWidth(size);
  } else if (size != control_->Height()) {
    control_->SetHeight(size);
  }
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (control_ && resizeStyle_ == rsUpdate) UpdateSize(Left() + X, Top() + Y);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!control_) return;
  // rsLine and rsPattern resize once, here at the release. With rsUpdate the moves have done it
  // already, and rsNone leaves the size alone.
  if (resizeStyle_ != rsUpdate && resizeStyle_ != rsNone) UpdateSize(Left() + X, Top() + Y);
  // The drag is ended before OnMoved, so the handler finds the splitter at rest. OnMoved also
  // fires when the size has not changed.
  ReleaseControl();
  if (OnMoved) OnMoved(this);
}

void TSplitter::ReleaseControl() {
  if (control_) control_->RemoveFreeNotification(this);
  control_ = nullptr;
}

void TSplitter::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // Once the sized control is gone, the later mouse events of the drag find no control and do
  // nothing.
  if (Operation == opRemove && AComponent == control_) control_ = nullptr;
}

// ---------------------------------------------------------------------------------
// TCustomRadioGroup

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner) {
  controlStyle_ = {csSetCaption, csDoubleClicks, csReplicatable};
  items_.reset(new TStringList);
  items_->OnChange = TNotifyEvent(this, &TCustomRadioGroup::ItemsChange);
}

TCustomRadioGroup::~TCustomRadioGroup() { BeforeDestructionOnce(); }

void TCustomRadioGroup::BeforeDestruction() {
  // The handler goes first, so a change of the list during teardown cannot build buttons again.
  // With the vector empty, a late resize or font change has no freed button to touch.
  items_->OnChange = nullptr;
  buttons_.clear();  // freed as children of the group
  TCustomGroupBox::BeforeDestruction();
}

void TRadioGroup::Publish(TPublisher<TRadioGroup>& p) {
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  PublishControlLook(p, true);
  p.Prop("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns).Default(1);
  p.Prop("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex).Default(-1);
  p.Object("Items", &TCustomRadioGroup::Items);
}

TStrings* TCustomRadioGroup::Items() const { return items_.get(); }

void TCustomRadioGroup::SetItems(TStrings* v) { items_->Assign(v); }

void TCustomRadioGroup::ItemsChange(TObject*) {
  if (ComponentState().Contains(csLoading)) return;
  // Keeps the index within a list that got shorter: with index 2 and two items left it becomes 1,
  // and with none left it becomes -1.
  if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
  UpdateButtons();
}

// Brings the buttons in line with the items: adds or frees at the end until the counts match, then
// sets the caption, check and enabled state of all of them. New buttons stay hidden until
// ArrangeButtons has given them a place.
void TCustomRadioGroup::UpdateButtons() {
  while (static_cast<int>(buttons_.size()) < items_->Count()) {
    auto* b = new TRadioButton(this);
    b->SetVisible(false);
    b->SetParent(this);
    b->OnClick = TNotifyEvent(this, &TCustomRadioGroup::ButtonClick);
    buttons_.push_back(b);
  }
  while (static_cast<int>(buttons_.size()) > items_->Count()) {
    buttons_.back()->Free();
    buttons_.pop_back();
  }
  // Checking a button from code can raise its click event; ButtonClick ignores it while this is
  // set, so itemIndex_ is not overwritten and no Click is reported.
  updating_ = true;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->SetCaption(items_->Strings(static_cast<int>(i)));
    buttons_[i]->SetChecked(static_cast<int>(i) == itemIndex_);
    buttons_[i]->SetEnabled(Enabled());
  }
  updating_ = false;
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::ArrangeButtons() {
  // With no buttons perCol would be 0 and the divisions below would fail.
  if (buttons_.empty() || reading_) return;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  int n = static_cast<int>(buttons_.size());
  int cols = std::max(1, columns_);
  // Rounds up and fills column by column: five items in two columns give three per column, so
  // items 0 to 2 stand in the first and 3 and 4 in the second.
  int perCol = (n + cols - 1) / cols;
  int bw = (Width() - 10) / cols;
  int room = Height() - tm.tmHeight - 5;
  // Shares the height below the caption line equally: with a height of 105, a text height of 13
  // and three rows, room is 87 and each button gets 29. A group that is too low still gets buttons
  // one pixel high. Half of any remainder goes above the first row.
  int bh = std::max(1, room / perCol);
  int top = tm.tmHeight + 1 + (room % perCol) / 2;
  // plain loop: the group's own buttons: only the group frees them (when its items change), and
  // moving them runs no handler of a caller's.
  for (int i = 0; i < n; ++i) {
    TRadioButton* b = buttons_[static_cast<size_t>(i)];
    int left = (i / perCol) * bw + 8;
    // Mirrors the columns, so the first one stands at the right.
    if (UseRightToLeftAlignment()) left = ClientWidth() - left - bw;
    b->SetBounds(left, (i % perCol) * bh + top, bw, bh);
    b->SetVisible(true);
  }
}

void TCustomRadioGroup::ButtonClick(TObject* Sender) {
  if (updating_) return;
  auto it = std::find(buttons_.begin(), buttons_.end(), Sender);
  if (it == buttons_.end()) return;
  // The index is stored before Changed and Click, so a handler reads the new choice.
  itemIndex_ = static_cast<int>(it - buttons_.begin());
  TControl::Changed();
  Click();
}

void TCustomRadioGroup::SetItemIndex(int v) {
  // While loading, the buttons may not exist yet. The number is only kept, and Loaded builds the
  // buttons and checks the one it names.
  if (reading_ || ComponentState().Contains(csLoading)) {
    itemIndex_ = v;
    return;
  }
  // Out-of-range values are brought to the nearest valid one: with three buttons 7 becomes 2 and
  // -5 becomes -1, which means no choice.
  v = std::clamp(v, -1, static_cast<int>(buttons_.size()) - 1);
  if (itemIndex_ == v) return;
  if (itemIndex_ >= 0) buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(false);
  // Set before the new button is checked, so a click event raised by that finds the index already
  // in place.
  itemIndex_ = v;
  if (itemIndex_ >= 0) buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(int v) {
  v = std::clamp(v, 1, 16);
  if (columns_ == v) return;
  columns_ = v;
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  // ItemsChange did nothing during loading, so the buttons are built here in one go from the
  // finished list.
  UpdateButtons();
}

void TCustomRadioGroup::Resize() {
  TCustomGroupBox::Resize();
  ArrangeButtons();
}

void TCustomRadioGroup::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENABLEDCHANGED:
      TCustomGroupBox::Dispatch(M);
      for (TRadioButton* b : buttons_) b->SetEnabled(Enabled());
      break;
    case CM_FONTCHANGED:
      TCustomGroupBox::Dispatch(M);
      // The row height and the top margin come from the font's text height.
      ArrangeButtons();
      break;
    default: TCustomGroupBox::Dispatch(M);
  }
}

// Registers the classes meant for use on forms; the TCustom bases are left out.
void RegisterExtCtrlsClasses() {
  RegisterClasses({TShape::StaticClass(), TBevel::StaticClass(), TPaintBox::StaticClass(), TImage::StaticClass(),
                   TTimer::StaticClass(), TPanel::StaticClass(), TSplitter::StaticClass(), TRadioGroup::StaticClass()});
}
