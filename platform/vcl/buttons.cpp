// Speed buttons, bitmap buttons and the glyph they share.
#include "platform/vcl/buttons.h"

#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------
// TButtonGlyph

TButtonGlyph::TButtonGlyph() {
  // The glyph owns this bitmap for its whole life. SetGlyph copies into it and never replaces it,
  // so the handler hooked up next stays attached.
  glyph_.reset(new TBitmap);
  glyph_->OnChange = TNotifyEvent(this, &TButtonGlyph::GlyphChanged);
}

TButtonGlyph::~TButtonGlyph() = default;

// Relays edits made directly on the bitmap, as well as SetGlyph's own call, to the button that
// owns the glyph.
void TButtonGlyph::GlyphChanged(TObject*) {
  if (OnChange) OnChange(this);
}

// Copies the picture, so the caller keeps ownership of v; null shrinks the stored bitmap to
// nothing, which Empty() then reports to the layout and drawing code.
void TButtonGlyph::SetGlyph(TBitmap* v) {
  if (v) glyph_->Assign(v);
  else glyph_->SetSize(0, 0);
  // A strip of square images tells how many it holds.
  if (glyph_->Height() > 0 && glyph_->Width() % glyph_->Height() == 0) {
    // A 36x18 strip gives 2 images and a 72x18 strip gives 4. A 90x18 strip would give 5, which is
    // out of range, so it counts as a single image. A width that is no multiple of the height
    // leaves the earlier count as it was.
    int n = glyph_->Width() / glyph_->Height();
    numGlyphs_ = n >= 1 && n <= 4 ? n : 1;
  }
  // Sent after the image count is settled, so the owner repaints with a picture and count that
  // belong together.
  GlyphChanged(this);
}

// Out-of-range counts are clamped rather than refused: 0 becomes 1 and 9 becomes 4. The count
// divides the bitmap width elsewhere, so it must not reach zero.
void TButtonGlyph::SetNumGlyphs(TNumGlyphs v) {
  v = std::clamp(v, 1, 4);
  if (v == numGlyphs_) return;
  numGlyphs_ = v;
  if (OnChange) OnChange(this);
}

// Works in coordinates relative to the client area and adds the client origin and Offset only at
// the end. A Margin or Spacing of -1 means "work it out from the free room"; both are by-value
// parameters, so the button's own settings stay unchanged.
void TButtonGlyph::CalcButtonLayout(TCanvas* Canvas, const TRect& Client, const TPoint& Offset,
                                    const AnsiString& Caption, TButtonLayout Layout, int Margin, int Spacing,
                                    TPoint& GlyphPos, TRect& TextBounds, UINT BiDiFlags) {
  TPoint clientSize(Client.Width(), Client.Height());
  TPoint glyphSize(0, 0);
  if (!glyph_->Empty()) glyphSize = TPoint(glyph_->Width() / numGlyphs_, glyph_->Height());
  TPoint textSize(0, 0);
  TextBounds = TRect(0, 0, 0, 0);
  if (!Caption.empty()) {
    // DT_CALCRECT only measures: it sets r to the extent of the text and draws nothing.
    RECT r{0, 0, Client.Width(), 0};
    DrawTextA(Canvas->Handle(), Caption.c_str(), static_cast<int>(Caption.size()), &r, DT_CALCRECT | BiDiFlags);
    TextBounds = r;
    textSize = TPoint(r.Width(), r.Height());
  }
  TPoint textPos(0, 0);
  bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
  // Glyph and text share the centre line across the layout's direction.
  if (horizontal) {
    // The +1 rounds an odd remainder up: a 16 pixel glyph in 22 pixels starts at 3, and in 23
    // pixels at 4.
    GlyphPos.Y = (clientSize.Y - glyphSize.Y + 1) / 2;
    textPos.Y = (clientSize.Y - textSize.Y + 1) / 2;
  } else {
    GlyphPos.X = (clientSize.X - glyphSize.X + 1) / 2;
    textPos.X = (clientSize.X - textSize.X + 1) / 2;
  }
  // With only a glyph or only a caption there is nothing to keep apart. This also turns a Spacing
  // of -1 into 0, so a lone item is centred below instead of being placed at a third of the free
  // room.
  if (textSize.X == 0 || glyphSize.X == 0) Spacing = 0;
  if (Margin == -1) {
    if (Spacing == -1) {
      // Free room is split in three: before, between and after. With 100 pixels, a 16 pixel glyph
      // and 30 pixel text, 54 are left, so margin and spacing are both 18.
      TPoint total(glyphSize.X + textSize.X, glyphSize.Y + textSize.Y);
      Margin = horizontal ? (clientSize.X - total.X) / 3 : (clientSize.Y - total.Y) / 3;
      Spacing = Margin;
    } else {
      // The spacing is fixed, so glyph, gap and text are centred as one block. With 100 pixels,
      // glyph 16, gap 4 and text 30, the margin is (100 - 50 + 1) / 2 = 25 and the text starts at
      // 45.
      TPoint total(glyphSize.X + Spacing + textSize.X, glyphSize.Y + Spacing + textSize.Y);
      Margin = horizontal ? (clientSize.X - total.X + 1) / 2 : (clientSize.Y - total.Y + 1) / 2;
    }
  } else if (Spacing == -1) {
    // The margin is fixed, so the text is centred in what remains after the glyph. With 100
    // pixels, margin 4, glyph 16 and text 30, 80 remain and the gap is 25.
    TPoint total(clientSize.X - (Margin + glyphSize.X), clientSize.Y - (Margin + glyphSize.Y));
    Spacing = horizontal ? (total.X - textSize.X) / 2 : (total.Y - textSize.Y) / 2;
  }
  // Only the coordinate along the layout's direction is set in this switch; the other one was
  // centred above. For right and bottom the margin counts from the far edge and the text lies
  // before the glyph.
  switch (Layout) {
    case blGlyphLeft:
      GlyphPos.X = Margin;
      textPos.X = GlyphPos.X + glyphSize.X + Spacing;
      break;
    case blGlyphRight:
      GlyphPos.X = clientSize.X - Margin - glyphSize.X;
      textPos.X = GlyphPos.X - Spacing - textSize.X;
      break;
    case blGlyphTop:
      GlyphPos.Y = Margin;
      textPos.Y = GlyphPos.Y + glyphSize.Y + Spacing;
      break;
    case blGlyphBottom:
      GlyphPos.Y = clientSize.Y - Margin - glyphSize.Y;
      textPos.Y = GlyphPos.Y - Spacing - textSize.Y;
      break;
  }
  GlyphPos.X += Client.Left + Offset.X;
  GlyphPos.Y += Client.Top + Offset.Y;
  // TextBounds still sits at the origin with the measured size, so moving it is enough to place
  // the text.
  OffsetRect(TextBounds, textPos.X + Client.Left + Offset.X, textPos.Y + Client.Top + Offset.Y);
}

void TButtonGlyph::DrawGlyph(TCanvas* Canvas, const TPoint& Pos, TButtonState State) {
  if (glyph_->Empty()) return;
  int w = glyph_->Width() / numGlyphs_, h = glyph_->Height();
  int index = static_cast<int>(State);
  // The state's number picks the image. A state beyond the end of the strip falls back to the
  // first image, except that bsExclusive takes the third one when the strip has it.
  if (index >= numGlyphs_) index = State == bsExclusive && numGlyphs_ > 2 ? 2 : 0;
  HDC src = glyph_->Canvas()->Handle();
  HDC dst = Canvas->Handle();
  COLORREF trans = ColorToRGB(glyph_->TransparentColor());
  // Only a strip with a single image is embossed on the fly; with two or more, the image chosen
  // above is copied as it is.
  if (State == bsDisabled && numGlyphs_ < 2) {
    // Embossed: the dark pixels of the picture in highlight, then in shadow over them.
    COLORREF hi = ColorToRGB(clBtnHighlight), sh = ColorToRGB(clBtnShadow);
    for (int pass = 0; pass < 2; ++pass)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          COLORREF c = GetPixel(src, x, y);
          if (c == trans) continue;
          // The weights add up to 100, so luma stays within 0 to 255. Pure red gives 76 and is
          // drawn, while a grey of 192 gives exactly 192 and is skipped as too light.
          int luma = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
          if (luma >= 192) continue;
          if (pass == 0) SetPixel(dst, Pos.X + x + 1, Pos.Y + y + 1, hi);
          else SetPixel(dst, Pos.X + x, Pos.Y + y, sh);
        }
    return;
  }
  // Images lie side by side, so the source starts index * w pixels in. Pixels of the transparent
  // colour leave the destination untouched.
  TransparentBlt(dst, Pos.X, Pos.Y, w, h, src, index * w, 0, w, h, trans);
}

// Expects Bounds as CalcButtonLayout placed them. A disabled caption is drawn twice, and the
// shared DrawTextA at the end supplies the upper layer.
void TButtonGlyph::DrawCaption(TCanvas* Canvas, TRect Bounds, const AnsiString& Caption, TButtonState State,
                               UINT BiDiFlags) {
  if (Caption.empty()) return;
  HDC dc = Canvas->Handle();
  // An opaque background would let the second drawing of a disabled caption wipe out the highlight
  // beneath it.
  SetBkMode(dc, TRANSPARENT);
  RECT r = Bounds;
  UINT flags = DT_CENTER | DT_VCENTER | BiDiFlags;
  int n = static_cast<int>(Caption.size());
  if (State == bsDisabled) {
    // The highlight goes one pixel right and down and must come first. The rectangle then moves
    // back, so the shadow text lands on top in the proper place.
    OffsetRect(&r, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextA(dc, Caption.c_str(), n, &r, flags);
    OffsetRect(&r, -1, -1);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
  } else {
    SetTextColor(dc, ColorToRGB(Canvas->Font()->Color()));
  }
  DrawTextA(dc, Caption.c_str(), n, &r, flags);
}

// Measures first, then draws the glyph and the caption from that one layout. The result is the
// caption's rectangle in canvas coordinates, empty when there is no caption. The unnamed bool has
// no effect on the drawing.
TRect TButtonGlyph::Draw(TCanvas* Canvas, const TRect& Client, const TPoint& Offset, const AnsiString& Caption,
                         TButtonLayout Layout, int Margin, int Spacing, TButtonState State, bool, UINT BiDiFlags) {
  TPoint glyphPos;
  TRect text;
  CalcButtonLayout(Canvas, Client, Offset, Caption, Layout, Margin, Spacing, glyphPos, text, BiDiFlags);
  DrawGlyph(Canvas, glyphPos, State);
  DrawCaption(Canvas, text, Caption, State, BiDiFlags);
  return text;
}

// ---------------------------------------------------------------------------------
// TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  glyph_.reset(new TButtonGlyph);
  // Through this hook, drawing on the bitmap that Glyph hands out also repaints the button.
  glyph_->OnChange = TNotifyEvent(this, &TSpeedButton::GlyphChanged);
  SetBoundsQuiet(0, 0, 23, 22);
  // Mouse capture keeps move and release messages coming when the pointer leaves the button, which
  // the dragging_ logic relies on.
  controlStyle_ = {csCaptureMouse, csDoubleClicks};
  SetParentFont(true);
  SetColor(clBtnFace);
}

TSpeedButton::~TSpeedButton() { BeforeDestructionOnce(); }

void TSpeedButton::Publish(TPublisher<TSpeedButton>& p) {
  p.Prop("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(0);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  p.Prop("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(0);
  p.Prop("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(0);
  // A font taken from the parent is not stored; only a font of the button's own is.
  p.Object("Font", &TControl::Font).Stored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  p.Object("Glyph", &TSpeedButton::Glyph);
  p.Prop("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
  p.Prop("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
  p.Prop("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
  p.Prop("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
  p.Prop("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
  p.Prop("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent).Default(1);
}

void TSpeedButton::GlyphChanged(TObject*) { Invalidate(); }

void TSpeedButton::SetGlyph(TBitmap* v) {
  glyph_->SetGlyph(v);
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs v) {
  glyph_->SetNumGlyphs(v);
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout v) {
  if (layout_ == v) return;
  layout_ = v;
  Invalidate();
}

// -1 asks for a computed margin, so it is the lowest value accepted; anything smaller is ignored
// without an error.
void TSpeedButton::SetMargin(int v) {
  if (margin_ == v || v < -1) return;
  margin_ = v;
  Invalidate();
}

void TSpeedButton::SetSpacing(int v) {
  if (spacing_ == v) return;
  spacing_ = v;
  Invalidate();
}

void TSpeedButton::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  // csOpaque tells the parent that the control covers its whole area, which is not so while the
  // background shows through.
  if (v) controlStyle_.Exclude(csOpaque);
  else controlStyle_.Include(csOpaque);
  Invalidate();
}

void TSpeedButton::SetFlat(bool v) {
  if (flat_ == v) return;
  flat_ = v;
  Invalidate();
}

void TSpeedButton::SetGroupIndex(int v) {
  if (groupIndex_ == v) return;
  groupIndex_ = v;
  // Runs after the new index is stored, so the message reaches the siblings of the group just
  // joined.
  UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v) {
  if (allowAllUp_ == v) return;
  allowAllUp_ = v;
  UpdateExclusive();
}

// Exclusive groups work through this setter: a button going down tells its siblings, and each of
// them that was down releases itself in CMButtonPressed.
void TSpeedButton::SetDown(bool v) {
  // A button outside a group cannot stay down, so a request for true is treated as false.
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  // The last button of a group stays down unless all may be up.
  if (down_ && !allowAllUp_) return;
  down_ = v;
  if (v) {
    // After a mouse press the state is already bsDown and no repaint is requested here; MouseUp
    // repaints once this returns.
    if (state_ == bsUp) Invalidate();
    state_ = bsExclusive;
  } else {
    state_ = bsUp;
    Repaint();
  }
  if (v) UpdateExclusive();
}

// A group consists of the buttons with the same non-zero index on one parent. The message carries
// the index and the sender, and reaches the sender too, which CMButtonPressed filters out.
void TSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !Parent()) return;
  TMessage m = MakeMessage(CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this));
  Parent()->Broadcast(m);
}

void TSpeedButton::CMButtonPressed(TMessage& M) {
  if (static_cast<int>(M.WParam) != groupIndex_) return;
  auto* sender = reinterpret_cast<TSpeedButton*>(M.LParam);
  if (sender == this) return;
  if (sender->Down() && down_) {
    // Written directly, because SetDown would refuse to release a button while allowAllUp_ is
    // false.
    down_ = false;
    state_ = bsUp;
    // A linked action is unchecked as well, so that it does not claim a button that has just come
    // up.
    if (auto* a = dynamic_cast<TCustomAction*>(Action())) a->SetChecked(false);
    Invalidate();
  }
  // Taken over even when the sender is up, so the whole group shares one setting. Setting the
  // field directly avoids another broadcast.
  allowAllUp_ = sender->AllowAllUp();
}

void TSpeedButton::CMDialogChar(TMessage& M) {
  // The parent must be showing as well: a button can be Visible on a hidden page and must not
  // answer its accelerator there.
  if (IsAccel(static_cast<WORD>(M.WParam), Caption()) && Enabled() && Visible() && Parent() && Parent()->Showing()) {
    Click();
    M.Result = 1;
  }
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::Loaded() {
  TGraphicControl::Loaded();
  // Down and Enabled may have come from the stream in any order, so the drawing state is derived
  // once both are final.
  state_ = Enabled() ? (down_ ? bsExclusive : bsUp) : bsDisabled;
}

void TSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TGraphicControl::ActionChange(Sender, CheckDefaults);
  if (auto* a = dynamic_cast<TCustomAction*>(Sender))
    if (!CheckDefaults || !down_) SetDown(a->Checked());
}

// Also brings state_ in line with Enabled, since a change of Enabled merely invalidates the
// button. Disabling ends a drag, so a later release does not click; enabling restores the look
// from down_.
void TSpeedButton::Paint() {
  if (!Enabled()) {
    state_ = bsDisabled;
    dragging_ = false;
  } else if (state_ == bsDisabled) {
    state_ = down_ && groupIndex_ != 0 ? bsExclusive : bsUp;
  }
  TCanvas* c = Canvas();
  c->SetFont(Font());
  RECT r{0, 0, Width(), Height()};
  bool pressed = state_ == bsDown || state_ == bsExclusive;
  HDC dc = c->Handle();
  if (!flat_) {
    // DFCS_ADJUSTRECT shrinks r to the inside of the frame, and the glyph and caption are laid out
    // in what is left.
    UINT flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0);
    DrawFrameControl(dc, &r, DFC_BUTTON, flags);
  } else {
    // A flat button shows its edge only when pressed, under the mouse or in the designer.
    // BF_MIDDLE fills the inside and is left out for a transparent button, so the background stays
    // visible.
    if (pressed || (mouseInControl_ && state_ != bsDisabled) || ComponentState().Contains(csDesigning)) {
      DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, (transparent_ ? 0 : BF_MIDDLE) | BF_RECT);
    } else if (!transparent_) {
      c->Brush()->SetColor(Color());
      c->Brush()->SetStyle(bsSolid);
      c->FillRect(TRect(r));
    }
    // Done whether or not an edge was drawn, so the picture does not jump when the mouse enters or
    // leaves.
    InflateRect(&r, -1, -1);
  }
  TPoint offset(0, 0);
  if (pressed) {
    if (state_ == bsExclusive && (!flat_ || !mouseInControl_)) {
      // A held-down button shows a dither of face and highlight.
      auto* pattern = new TBitmap;
      pattern->SetSize(8, 8);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pattern->Canvas()->SetPixels(x, y, (x + y) % 2 ? clBtnFace : clBtnHighlight);
      c->Brush()->SetBitmap(pattern);
      c->FillRect(TRect(r));
      // The brush must let go of the pattern before the bitmap is freed.
      c->Brush()->SetBitmap(nullptr);
      pattern->Free();
    }
    // Glyph and caption move one pixel right and down with the pressed face.
    offset = TPoint(1, 1);
  }
  glyph_->Draw(c, TRect(r), offset, Caption(), layout_, margin_, spacing_, state_, transparent_,
               static_cast<UINT>(DrawTextBiDiModeFlags(0)));
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && Enabled()) {
    // A button that is already down keeps its exclusive look while pressed, but dragging_ is set
    // in either case so that the release is handled.
    if (!down_) {
      state_ = bsDown;
      Invalidate();
    }
    dragging_ = true;
  }
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!dragging_) return;
  bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  // While the button is held, leaving it shows the resting look and coming back shows the pressed
  // one. down_ does not change before the release.
  TButtonState s = down_ ? bsExclusive : bsUp;
  if (inside) s = down_ ? bsExclusive : bsDown;
  if (s != state_) {
    state_ = s;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!dragging_) return;
  dragging_ = false;
  bool doClick = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  // An ungrouped button springs back at once. Clearing mouseInControl_ draws a flat one without
  // its raised edge until the next CM_MOUSEENTER.
  if (groupIndex_ == 0) {
    state_ = bsUp;
    mouseInControl_ = false;
    Invalidate();
  } else if (doClick) {
    // Asks for the opposite state, but SetDown refuses to raise a down button unless allowAllUp_
    // is set; down_ then stays true.
    SetDown(!down_);
    if (down_) Repaint();
  } else {
    if (down_) state_ = bsExclusive;
    Repaint();
  }
  // Comes after the state is settled, so a click handler reads the new Down. It also runs when
  // SetDown refused the change.
  if (doClick) Click();
}

void TSpeedButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_BUTTONPRESSED: CMButtonPressed(M); break;
    case CM_DIALOGCHAR: CMDialogChar(M); break;
    case CM_MOUSEENTER:
      TGraphicControl::Dispatch(M);
      if (!mouseInControl_ && Enabled()) {
        mouseInControl_ = true;
        // Only the flat look depends on the hover flag, so other buttons need no repaint.
        if (flat_) Invalidate();
      }
      break;
    case CM_MOUSELEAVE:
      TGraphicControl::Dispatch(M);
      // Enabled is not tested, so a button disabled under the mouse still loses its hover flag.
      if (mouseInControl_) {
        mouseInControl_ = false;
        if (flat_) Invalidate();
      }
      break;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
    case CM_SYSCOLORCHANGE:
      TGraphicControl::Dispatch(M);
      Invalidate();
      break;
    default: TGraphicControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// Bitmap buttons

namespace {

// Both tables are indexed directly by TBitBtnKind. Their order must match the enum, and a new kind
// needs an entry at the same place in each.
const char* const kCaptions[] = {"",       "OK",    "Cancel", "&Help",   "&Yes", "&No",
                                 "&Close", "Abort", "&Retry", "&Ignore", "&All"};
const TModalResult kResults[] = {mrNone, mrOk,    mrCancel, mrNone,   mrYes, mrNo,
                                 mrNone, mrAbort, mrRetry,  mrIgnore, mrAll};

}  // namespace

AnsiString BitBtnCaption(TBitBtnKind Kind) { return kCaptions[Kind]; }
TModalResult BitBtnModalResult(TBitBtnKind Kind) { return kResults[Kind]; }

// Returns a new 36x18 strip of two 18x18 images, which the caller must free. The proportions
// matter: SetGlyph reads two images from them.
TBitmap* CreateBitBtnGlyph(TBitBtnKind Kind) {
  const int S = 18;
  auto* bmp = new TBitmap;
  bmp->SetSize(S * 2, S);
  TCanvas* c = bmp->Canvas();
  // The background colour is the bottom-left pixel, so it stays transparent.
  c->Brush()->SetColor(clOlive);
  c->Brush()->SetStyle(bsSolid);
  // Fills both halves, so the second image has the same transparent background as the first.
  c->FillRect(TRect(0, 0, S * 2, S));
  auto pen = [&](TColor col, int w) {
    c->Pen()->SetColor(col);
    c->Pen()->SetWidth(w);
    c->Pen()->SetStyle(psSolid);
  };
  // The offsets let bkAll draw two ticks, starting at (2, 7) and (4, 11), that still fit inside
  // the first image.
  auto check = [&](int dx, int dy, TColor col) {
    pen(col, 3);
    c->Polyline({TPoint(3 + dx, 9 + dy), TPoint(7 + dx, 13 + dy), TPoint(15 + dx, 4 + dy)});
  };
  auto cross = [&](TColor col) {
    pen(col, 3);
    c->MoveTo(4, 4);
    c->LineTo(14, 14);
    c->MoveTo(14, 4);
    c->LineTo(4, 14);
  };
  switch (Kind) {
    case bkOK:
    case bkYes: check(0, 0, clGreen); break;
    case bkAll:
      check(-1, -2, clGreen);
      check(1, 2, clGreen);
      break;
    case bkCancel: cross(clRed); break;
    case bkNo:
      pen(clRed, 2);
      c->Brush()->SetStyle(bsClear);
      c->Ellipse(2, 2, 16, 16);
      c->MoveTo(5, 13);
      c->LineTo(13, 5);
      break;
    case bkAbort:
      c->Brush()->SetColor(clRed);
      pen(clMaroon, 1);
      c->Ellipse(1, 1, 17, 17);
      pen(clWhite, 2);
      c->MoveTo(6, 6);
      c->LineTo(12, 12);
      c->MoveTo(12, 6);
      c->LineTo(6, 12);
      break;
    case bkHelp:
      c->Font()->SetName("Arial");
      c->Font()->SetHeight(-17);
      c->Font()->SetStyle({fsBold});
      c->Font()->SetColor(clNavy);
      // Without a clear brush the text would get a filled box behind it.
      c->Brush()->SetStyle(bsClear);
      c->TextOut(4, 0, "?");
      break;
    case bkClose:
      // A door standing open.
      c->Brush()->SetColor(clYellow);
      pen(clBlack, 1);
      c->Rectangle(4, 1, 14, 17);
      c->Brush()->SetColor(clTeal);
      c->Polygon({TPoint(4, 1), TPoint(10, 3), TPoint(10, 17), TPoint(4, 16)});
      c->SetPixels(9, 9, clBlack);
      break;
    case bkRetry:
      pen(clGreen, 2);
      c->Brush()->SetStyle(bsClear);
      c->Arc(3, 3, 15, 15, 15, 6, 10, 3);
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clGreen);
      pen(clGreen, 1);
      c->Polygon({TPoint(11, 1), TPoint(16, 4), TPoint(11, 7)});
      break;
    case bkIgnore:
      pen(clNavy, 2);
      c->Brush()->SetStyle(bsClear);
      // GDI draws arcs counter-clockwise by default, so going from the right end (16, 10) to the
      // left end (2, 10) traces the upper half.
      c->Arc(2, 4, 16, 16, 16, 10, 2, 10);
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clNavy);
      pen(clNavy, 1);
      c->Polygon({TPoint(12, 8), TPoint(17, 10), TPoint(14, 13)});
      pen(clGray, 2);
      c->MoveTo(7, 16);
      c->LineTo(11, 16);
      break;
    case bkCustom: break;
  }
  // The second image: the first one embossed, as a disabled button shows it.
  COLORREF trans = ColorToRGB(clOlive);
  HDC dc = c->Handle();
  // Reads only the left image and writes only the right one, so the source stays intact. Highlight
  // goes first and shadow over it; the bounds test keeps the shifted highlight from running past
  // the strip. Unlike DrawGlyph, light pixels are embossed too.
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        COLORREF col = GetPixel(dc, x, y);
        if (col == trans) continue;
        if (pass == 0 && x + 1 < S && y + 1 < S) SetPixel(dc, S + x + 1, y + 1, ColorToRGB(clBtnHighlight));
        if (pass == 1) SetPixel(dc, S + x, y, ColorToRGB(clBtnShadow));
      }
  return bmp;
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {
  glyph_.reset(new TButtonGlyph);
  glyph_->OnChange = TNotifyEvent(this, &TBitBtn::GlyphChanged);
  // This canvas has no device context of its own; DrawItem lends it one for the length of each
  // drawing.
  canvas_.reset(new TCanvas);
  controlStyle_.Include(csReflector);
  SetDoubleBuffered(true);
}

TBitBtn::~TBitBtn() { BeforeDestructionOnce(); }

void TBitBtn::Publish(TPublisher<TBitBtn>& p) {
  p.Object("Glyph", &TBitBtn::Glyph);
  p.Prop("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
  p.Prop("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
  p.Prop("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1);
  p.Prop("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
  p.Prop("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
  p.Prop("Style", &TBitBtn::Style, &TBitBtn::SetStyle).Default(bsAutoDetect);
}

void TBitBtn::CreateParams(TCreateParams& Params) {
  TButton::CreateParams(Params);
  // Button types are numbers held in the low bits, not separate flags, so the old type must be
  // cleared before BS_OWNERDRAW goes in. Windows then asks for the drawing, which arrives in
  // Dispatch as CN_DRAWITEM.
  Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

// isFocused_ records whether this is the default button, not whether it has the keyboard focus.
// DrawItem reads it to decide on the black frame.
void TBitBtn::SetButtonStyle(bool ADefault) {
  // An owner-drawn button keeps its style; the default frame is drawn here.
  if (ADefault != isFocused_) {
    isFocused_ = ADefault;
    Refresh();
  }
}

void TBitBtn::GlyphChanged(TObject*) {
  // Any change to the picture that does not come from SetKind marks the glyph as the user's own,
  // and Kind() then reports bkCustom.
  if (!settingKind_) modifiedGlyph_ = true;
  Invalidate();
}

void TBitBtn::SetGlyph(TBitmap* v) {
  glyph_->SetGlyph(v);
  modifiedGlyph_ = true;
  Invalidate();
}

// The glyph reports a changed count through OnChange, so this too marks the glyph as modified.
void TBitBtn::SetNumGlyphs(TNumGlyphs v) {
  glyph_->SetNumGlyphs(v);
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout v) {
  if (layout_ == v) return;
  layout_ = v;
  Invalidate();
}

void TBitBtn::SetMargin(int v) {
  if (margin_ == v || v < -1) return;
  margin_ = v;
  Invalidate();
}

void TBitBtn::SetSpacing(int v) {
  if (spacing_ == v) return;
  spacing_ = v;
  Invalidate();
}

// Reading can change the object: when the default, cancel, modal result or glyph no longer fits
// the stored kind, kind_ itself drops to bkCustom and stays there. A bkOK button given mrNo reads
// as bkCustom. A changed caption does not count.
TBitBtnKind TBitBtn::Kind() {
  if (kind_ != bkCustom) {
    bool def = kind_ == bkOK || kind_ == bkYes;
    bool cancel = kind_ == bkCancel || kind_ == bkNo;
    if (def != Default() || cancel != Cancel() || ModalResult() != kResults[kind_] || modifiedGlyph_) kind_ = bkCustom;
  }
  return kind_;
}

// Applies a preset through the ordinary setters. Choosing bkCustom changes only the kind and
// leaves caption, result and glyph as they are.
void TBitBtn::SetKind(TBitBtnKind v) {
  if (v == kind_) return;
  if (v != bkCustom) {
    SetDefault(v == bkOK || v == bkYes);
    SetCancel(v == bkCancel || v == bkNo);
    // While loading, a caption already read from the stream wins over the standard one.
    if (!ComponentState().Contains(csLoading) || Caption().empty()) SetCaption(kCaptions[v]);
    SetModalResult(kResults[v]);
    // SetGlyph and SetNumGlyphs both end in GlyphChanged, which would otherwise mark the standard
    // picture as modified.
    settingKind_ = true;
    TBitmap* g = CreateBitBtnGlyph(v);
    glyph_->SetGlyph(g);
    g->Free();
    glyph_->SetNumGlyphs(2);
    settingKind_ = false;
    modifiedGlyph_ = false;
  }
  kind_ = v;
  Invalidate();
}

void TBitBtn::Click() {
  switch (kind_) {
    case bkClose:
      if (TCustomForm* form = ::GetParentForm(this)) {
        form->Close();
        // A close button with a form skips TButton::Click altogether; without a form it behaves
        // like any other button.
        return;
      }
      break;
    default: break;
  }
  TButton::Click();
}

// The device context is valid only for this message, so the handle must be taken off the canvas
// and the lock released at the end. An early return in between would skip both.
void TBitBtn::DrawItem(const DRAWITEMSTRUCT& d) {
  canvas_->Lock();
  canvas_->SetHandle(d.hDC);
  canvas_->SetFont(Font());
  TRect r = ClientRect();
  bool isDown = (d.itemState & ODS_SELECTED) != 0;
  // Holds the keyboard focus, while isFocused_ holds the default state. Either brings the black
  // frame; the dotted focus rectangle needs both.
  bool isDefault = (d.itemState & ODS_FOCUS) != 0;
  TButtonState state = !Enabled() ? bsDisabled : isDown ? bsDown : bsUp;
  UINT flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
  if (isDown) flags |= DFCS_PUSHED;
  if (d.itemState & ODS_DISABLED) flags |= DFCS_INACTIVE;
  // The default button's black frame is drawn around the face.
  if (isFocused_ || isDefault) {
    canvas_->Pen()->SetColor(clWindowFrame);
    canvas_->Pen()->SetWidth(1);
    // With a clear brush, Rectangle draws just the outline.
    canvas_->Brush()->SetStyle(bsClear);
    canvas_->Rectangle(r);
    InflateRect(r, -1, -1);
  }
  if (isDown) {
    canvas_->Pen()->SetColor(clBtnShadow);
    canvas_->Pen()->SetWidth(1);
    canvas_->Brush()->SetStyle(bsSolid);
    canvas_->Brush()->SetColor(clBtnFace);
    canvas_->Rectangle(r);
    InflateRect(r, -1, -1);
  } else {
    RECT fr = r;
    DrawFrameControl(d.hDC, &fr, DFC_BUTTON, flags);
    // The frame has shrunk fr to its inside, and the contents are laid out in that.
    r = fr;
  }
  if (isFocused_) {
    // A default button starts again from the client area less one pixel, so its contents are laid
    // out in the same rectangle pressed or not, and only the offset below moves them.
    r = ClientRect();
    InflateRect(r, -1, -1);
  }
  canvas_->SetFont(Font());
  if (isDown) OffsetRect(r, 1, 1);
  glyph_->Draw(canvas_.get(), r, TPoint(0, 0), Caption(), layout_, margin_, spacing_, state, false,
               static_cast<UINT>(DrawTextBiDiModeFlags(0)));
  if (isFocused_ && isDefault) {
    RECT fr = ClientRect();
    InflateRect(&fr, -4, -4);
    // DrawFocusRect takes its dotted pattern from the text and background colours of the device
    // context.
    SetTextColor(d.hDC, ColorToRGB(clBlack));
    SetBkColor(d.hDC, ColorToRGB(clBtnFace));
    DrawFocusRect(d.hDC, &fr);
  }
  canvas_->SetHandle(nullptr);
  canvas_->Unlock();
}

void TBitBtn::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_DRAWITEM:
      DrawItem(*static_cast<TWMDrawItem&>(M).DrawItemStruct());
      // A result of 1 reports the drawing as done.
      M.Result = 1;
      break;
    case CN_MEASUREITEM: {
      MEASUREITEMSTRUCT* mi = static_cast<TWMMeasureItem&>(M).MeasureItemStruct();
      mi->itemWidth = static_cast<UINT>(Width());
      mi->itemHeight = static_cast<UINT>(Height());
      M.Result = 1;
      break;
    }
    case WM_LBUTTONDBLCLK:
      // A quick second click presses the button again.
      Perform(WM_LBUTTONDOWN, M.WParam, M.LParam);
      break;
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      TButton::Dispatch(M);
      Invalidate();
      break;
    default: TButton::Dispatch(M);
  }
}

// Must run before a form holding these buttons is loaded, since streaming looks classes up by
// name.
void RegisterButtonsClasses() { RegisterClasses({TSpeedButton::StaticClass(), TBitBtn::StaticClass()}); }
