// Tab painting: everything goes into a back buffer first (background, stacked cards, tab
// fills and gradients, images, captions with their accelerator, the hot bar and the focus
// rectangle, outlines and the card's shadow) and reaches the screen in one copy.
#include "framed/rztabs.h"
#include "framed/rztabs_internal.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

using rztabs::IsRoundOrSquare;
using rztabs::TFontStyleScope;

namespace {

void Fill(TCanvas* c, const TRect& r, TColor color) {
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(color);
  c->FillRect(r);
}

// The parts of a line around its accelerator: the text before, the accelerator character
// (underlined) and the text after.
struct TLinePart {
  AnsiString Text;
  bool Underline = false;
};

// Only the first '&' of the line is interpreted. "Sa&ve" gives "Sa", an underlined "v" and "e".
// "R&&D" gives "R&" and "D" with nothing underlined, since a doubled marker stands for the
// character itself. A marker at the very end of the line is dropped.
std::vector<TLinePart> SplitAtMarker(const AnsiString& Line) {
  size_t k = Line.find('&');
  if (k == AnsiString::npos) return {{Line, false}};
  if (k + 1 >= Line.size()) return {{Line.substr(0, k), false}};
  if (Line[k + 1] == '&') return {{Line.substr(0, k) + "&", false}, {Line.substr(k + 2), false}};
  // In a double-byte code page the accelerator can take two bytes, and splitting the pair would
  // draw two broken characters. A lead byte with nothing after it is taken as one byte, so the
  // substr calls stay within the line.
  size_t len = IsDBCSLeadByte(static_cast<unsigned char>(Line[k + 1])) && k + 2 < Line.size() ? 2 : 1;
  return {{Line.substr(0, k), false}, {Line.substr(k + 1, len), true}, {Line.substr(k + 1 + len), false}};
}

}  // namespace

// The window's UI state holds a "hide" bit, so a clear bit means the cue is shown. Without a
// window handle there is nobody to ask and the answer is yes. TabContentRect also depends on this,
// so a change of state moves the content by a pixel.
bool TRzCustomTabControl::FocusCuesShown() {
  return !HandleAllocated() || (SendMessageA(handle_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

bool TRzCustomTabControl::AccelCuesShown() {
  return !HandleAllocated() || (SendMessageA(handle_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) == 0;
}

// ---------------------------------------------------------------------------------
// The whole picture

void TRzCustomTabControl::Paint() {
  painted_ = true;
  UpdateLayout();
  int w = Width(), h = Height();
  // The bitmap keeps its size between paints, so an ordinary repaint reuses it. Whatever lies
  // outside the clip box is then left over from earlier paints.
  if (buffer_->Width() != w || buffer_->Height() != h) buffer_->SetSize(w, h);
  TCanvas* c = buffer_->Canvas();
  c->Brush()->SetColor(clBlack);
  c->Brush()->SetStyle(bsSolid);
  TRect client = ClientRect();
  // Only what the screen needs is drawn; tabs outside it are skipped.
  TRect box = Canvas()->ClipRect();
  HDC dc = c->Handle();
  // IntersectClipRect can only make a region smaller, so the old region is removed first.
  // Otherwise the drawable area would shrink from one paint to the next.
  SelectClipRgn(dc, nullptr);
  IntersectClipRect(dc, box.Left, box.Top, box.Right, box.Bottom);
  // Runs on every way out, exceptions included. The buffer gets its full drawing area back, and
  // hotOnlyRepaint_ holds for one paint at most.
  auto unclip = Finally([&] {
    SelectClipRgn(buffer_->Canvas()->Handle(), nullptr);
    hotOnlyRepaint_ = false;
  });
  // A background handler that sets handled replaces the built-in fill. In that case neither the
  // parent's image nor backgroundColor_ is drawn.
  bool handled = false;
  DoPaintBackground(c, client, handled);
  if (!handled) {
    if (transparent_) PaintParentImage(this, c);
    else Fill(c, client, backgroundColor_);
  }
  PositionButtons();
  for (TControl* b : std::initializer_list<TControl*>{closeButton_, menuButton_, scroller_})
    if (b) b->Invalidate();
  PaintTabs();
  // The copy names the whole control, but the screen canvas still has its own clip. Stale buffer
  // pixels outside the area drawn above therefore don't reach the screen.
  BitBlt(Canvas()->Handle(), 0, 0, w, h, buffer_->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Tabs are painted from the back row to the front one. The selected tab is held back until the
// others are done, because it must lie over its neighbours, and card 0 comes last so that its
// outline can be fitted to that tab. Card 0 is painted even when there are no tabs.
void TRzCustomTabControl::PaintTabs() {
  int n = tabs_->Count();
  if (n > 0) {
    // Back rows first, right to left, so that left tabs lie over their right neighbours
    // and each card covers the rows behind it.
    int b = n;
    for (int i = 0; i < n; ++i)
      if (tabs_->Items(i)->Visible && tabs_->Items(i)->Row == 0) {
        // With b equal to n the first loop below walks all the tabs from right to left. That is
        // right when tab 0 itself stands in the front row, since the higher indexes are then the
        // rows behind it.
        b = i == 0 ? n : i;
        break;
      }
    int card = rowCount_ - 1;
    // The tabs before b come first, then the rest. If six tabs stand in rows 2,2,0,0,1,1, b is 2
    // and the order is 1,0,5,4,3,2, which visits row 2, then row 1, then row 0.
    std::vector<int> order;
    for (int i = b - 1; i >= 0; --i) order.push_back(i);
    for (int i = n - 1; i >= b; --i) order.push_back(i);
    for (int i : order) {
      TRzTabData* t = tabs_->Items(i);
      if (!t->Visible || !TabInView(i) || i < firstShownTab_ || i == tabIndex_) continue;
      // The first painted tab of a nearer row triggers the card of the row just finished, so that
      // card covers the feet of its own tabs before the nearer tabs are drawn over it.
      if (t->Row < card && card > 0) {
        PaintCard(card);
        card = t->Row;
      }
      PaintTab(i);
    }
    // If the front row showed no tab other than the selected one, the loop never stepped down from
    // row 1 and its card is still due. It has to come before the selected tab, or it would cover
    // it.
    if (card == 1) PaintCard(1);
    if (tabIndex_ >= 0 && tabIndex_ < n && tabIndex_ >= firstShownTab_ && TabInView(tabIndex_)) PaintTab(tabIndex_);
  }
  PaintCard(0);
}

void TRzCustomTabControl::PaintCard(int Row) {
  TRect r = CardRect(Row);
  if (IsRectEmpty(r)) return;
  // FillRect leaves out the right and bottom edges, while the outline runs exactly along them. One
  // more pixel puts the fill under the frame. BuildCardOutline reads CardRect again, so the frame
  // itself isn't shifted.
  if (showCard_) {
    ++r.Right;
    ++r.Bottom;
  }
  TCanvas* c = buffer_->Canvas();
  bool handled = false;
  DoPaintCardBackground(c, Row, r, handled);
  if (!handled) {
    // With colored tabs the card takes the selected tab's color, the same one PaintTabBackground
    // uses for that tab, so the two look like one surface.
    bool colored = useColoredTabs_ && tabIndex_ >= 0 && tabIndex_ < tabs_->Count();
    Fill(c, r, colored ? tabs_->Items(tabIndex_)->Color : Color());
  }
  if (showCardFrame_) {
    // commands_ is shared by tabs and cards, so a new outline must start from an empty list or the
    // previous one would be drawn again.
    commands_.clear();
    AddCommand(2, 1, Row);
    BuildCardOutline(Row);
    DrawOutline();
  }
}

void TRzCustomTabControl::PaintTab(int Index) {
  TRect r = TabRect(Index);
  TCanvas* c = buffer_->Canvas();
  HDC dc = c->Handle();
  RECT box;
  // The clip box is the area set up in Paint, so a tab that doesn't touch it costs no region, text
  // or image work.
  GetClipBox(dc, &box);
  TRect meet;
  if (!IntersectRect(meet, r, TRect(box.Left, box.Top, box.Right, box.Bottom))) return;
  // Without a region the fill and content are skipped, but the outline below is still drawn.
  if (HRGN rgn = TabRegion(Index, r)) {
    int saved = SaveDC(dc);
    if (saved == 0) throw ERzTabControlError(sRzSaveDCError);
    // RestoreDC brings back the old clip and also the old pen, brush and font behind the canvas's
    // back. Refresh makes the canvas forget what it believes is selected, so that it selects its
    // own objects again.
    auto restore = Finally([&] {
      RestoreDC(dc, saved);
      c->Refresh();
    });
    // RGN_AND keeps the repaint area in force and adds the tab's shape to it. Slanted or cut
    // corners therefore stay free of the fill, the hot bar and the caption.
    ExtSelectClipRgn(dc, rgn, RGN_AND);
    PaintTabBackground(Index, r);
    PaintTabContent(Index, r);
  }
  // The region is gone by now, which matters because the outline runs along the edge of the shape
  // and would be partly cut off by it.
  commands_.clear();
  AddCommand(2, 0, Index);
  BuildTabOutline(Index);
  DrawOutline();
}

// ---------------------------------------------------------------------------------
// A tab's fill

void TRzCustomTabControl::PaintTabBackground(int Index, const TRect& Rect) {
  TCanvas* c = buffer_->Canvas();
  bool handled = false;
  DoPaintTabBackground(c, Index, Rect, handled);
  if (handled) return;
  TRzTabData* t = tabs_->Items(Index);
  TColor base, nearColor, farColor;
  // nearColor and farColor are the two ends of the gradient, and a plain unselected tab uses
  // nearColor alone. base is kept for the selected tab. If the tinted color comes out almost
  // white, clBtnFace serves as the far end instead of a shade of the tab's color.
  if (useColoredTabs_) {
    base = t->Color;
    nearColor = TintColor(base, 20);
    farColor = ColorsNearlyEqual(nearColor, clWhite) ? clBtnFace : ShadeColor(base, 40);
  } else {
    base = Color();
    nearColor = tabColors_->Unselected();
    farColor = tabColors_->Shadow();
  }
  if (hotTrack_ && hotTrackStyle_ == htsTab && Index == hotTab_) {
    if (hotTrackColorSource_ == htcsTabColor) {
      farColor = ShadeColor(farColor, 30);
    } else if (hotTrackColorType_ == htctActual) {
      nearColor = TintColor(hotTrackColor_, 60);
      farColor = hotTrackColor_;
    } else {
      farColor = OppositeHueColor(hotTrackColor_, 140);
      nearColor = TintColor(farColor, 60);
    }
  }
  // The selected tab is filled flat with base, whatever the hot colors above came to, because it
  // has to match the card it opens into.
  if (Index == tabIndex_) {
    Fill(c, Rect, base);
  } else if (useGradients_ && FullColorDisplay) {
    // The two colors change places for bottom and right tabs. The gradient is mirrored with the
    // tab, so the same color faces the card on opposite sides.
    switch (tabOrientation_) {
      case toTop: DrawGradient(c, Rect, gdHorizontalEnd, nearColor, farColor, 1); break;
      case toBottom: DrawGradient(c, Rect, gdHorizontalEnd, farColor, nearColor, 1); break;
      case toLeft: DrawGradient(c, Rect, gdVerticalEnd, nearColor, farColor, 1); break;
      default: DrawGradient(c, Rect, gdVerticalEnd, farColor, nearColor, 1); break;
    }
  } else {
    Fill(c, Rect, nearColor);
  }
}

// ---------------------------------------------------------------------------------
// A tab's content

TRect TRzCustomTabControl::TabContentRect(int Index, const TRect& Rect) {
  (void)Index;
  // Shrinks the tab to the area for image and text, keeping clear of slants and cut corners. In
  // the default style a tab of 0,0,80,20 with horizontal text becomes 4,2,76,18, and 5,3,75,17
  // when room for the focus rectangle is needed.
  TRect q = Rect;
  int w = Rect.Width(), h = Rect.Height(), ccs = cutCornerSize_;
  auto shrink = [&](int dx, int dy) { InflateRect(q, -dx, -dy); };
  auto move = [&](int dx, int dy) { OffsetRect(q, dx, dy); };
  // hfix and vfix take two pixels off the outer edge, the one facing away from the card, and nudge
  // the area by d. The sign of d follows the direction of the slant.
  auto hfix = [&](int d) {
    move(d, 0);
    if (tabOrientation_ == toTop) q.Top += 2;
    else if (tabOrientation_ == toBottom) {
      q.Bottom -= 2;
      move(0, d);
    }
  };
  auto vfix = [&](int d) {
    move(0, d);
    if (tabOrientation_ == toLeft) q.Left += 2;
    else q.Right -= 2;
    if (tabOrientation_ == toRight) move(1, 0);
  };
  bool vert = VerticalTabs(), htext = textOrientation_ == orHorizontal;
  switch (tabStyle_) {
    case tsSingleSlant:
      shrink(1, 1);
      if (!vert) {
        // The slanted end costs twice the overlap plus two pixels. With an overlap of 5, a top tab
        // of 0,0,100,20 goes to 1,1,99,19, then 1,1,87,19, and after both moves and the top trim
        // ends as 4,3,90,19.
        q.Right -= 2 * TabOverlapFor(h) + 2;
        move(2, 0);
        hfix(1);
      } else {
        if (tabOrientation_ == toLeft) {
          q.Top += 2 * TabOverlapFor(w) + 2;
          move(0, -2);
        } else {
          q.Bottom -= 2 * TabOverlapFor(w) + 2;
          move(0, 2);
        }
        vfix(1);
      }
      break;
    case tsDoubleSlant:
      if (!vert) {
        InflateRect(q, 1, -1);
        shrink(TabOverlapFor(h), 0);
        hfix(1);
      } else {
        InflateRect(q, -1, 1);
        shrink(0, TabOverlapFor(w));
        q.Bottom += 2;
        vfix(1);
      }
      break;
    case tsCutCorner:
      if (!vert) {
        // The cut corners are avoided in one direction only. Text along the tab gives up ccs + 3
        // pixels at both ends and little height, while text across it keeps the width and starts
        // below the cut.
        shrink(htext ? ccs + 3 : 4, 1);
        int in = htext ? 3 : ccs + 3;
        if (tabOrientation_ == toTop) q.Top += in;
        else {
          q.Bottom -= in;
          move(0, 1);
        }
      } else {
        shrink(1, htext ? 4 : ccs + 3);
        int in = htext ? ccs + 5 : 5;
        if (tabOrientation_ == toLeft) q.Left += in;
        else {
          q.Right -= in;
          move(1, 0);
        }
      }
      break;
    case tsBackSlant:
      shrink(1, 1);
      if (!vert) {
        // Mirror image of tsSingleSlant: the room comes off the opposite end and the nudges have
        // the opposite sign.
        q.Left += 2 * TabOverlapFor(h) + 2;
        move(-2, 0);
        hfix(-1);
      } else {
        if (tabOrientation_ == toLeft) {
          q.Bottom -= 2 * TabOverlapFor(w) + 2;
          move(0, 2);
        } else {
          q.Top += 2 * TabOverlapFor(w) + 2;
          move(0, -2);
        }
        vfix(-1);
      }
      break;
    default:
      if (htext) shrink(4, 2);
      else shrink(2, 4);
      break;
  }
  // The focus rectangle is drawn around the caption, so a pixel is kept free on all sides. It is
  // reserved for unselected tabs too, which keeps captions in place when the selection moves.
  if (FocusCuesShown() && showFocusRect_) shrink(1, 1);
  return q;
}

void TRzCustomTabControl::PaintTabContent(int Index, const TRect& Rect) {
  TCanvas* c = buffer_->Canvas();
  TRzTabData* t = tabs_->Items(Index);
  TRect q = TabContentRect(Index, Rect);
  int iw = 0, ih = 0;
  if (images_ && t->ImageIndex != -1) {
    iw = images_->Width();
    ih = images_->Height();
  }
  int gap = t->ImageIndex != -1 ? imageMargin_ : 0;
  TRect text = q;
  switch (imagePosition_) {
    case ipLeft: text.Left += iw + gap; break;
    case ipTop: text.Top += ih + gap; break;
    case ipRight: text.Right -= iw + gap; break;
    case ipBottom: text.Bottom -= ih + gap; break;
    default: break;
  }
  bool std_ = tabSequence_ == tsStandard;
  // The active tab's close button takes 20 pixels at the end of the tab. Which end that is follows
  // from the tab sequence and, for left tabs, from the text running upwards: the standard end
  // there is the top.
  bool closeOnTab = showCloseButtonOnActiveTab_ && Index == tabIndex_ && TextAndTabsAgree();
  if (closeOnTab) {
    if (!VerticalTabs()) (std_ ? text.Right -= 20 : text.Left += 20);
    else if (tabOrientation_ == toLeft) (std_ ? text.Top += 20 : text.Bottom -= 20);
    else (std_ ? text.Bottom -= 20 : text.Top += 20);
  }
  // The image gets a strip along one side of the content area, as thick as the image and as long
  // as that side. The alignment further down then places it in the strip.
  TRect img = q;
  switch (imagePosition_) {
    case ipLeft: img.Right = q.Left + iw; break;
    case ipTop: img.Bottom = q.Top + ih; break;
    case ipRight: img.Left = q.Right - iw; break;
    case ipBottom: img.Top = q.Bottom - ih; break;
    default: break;
  }
  // Only an image on the same end as the close button has to give way. It moves by the same 20
  // pixels that were taken from the text.
  if (closeOnTab && (iw > 0 || ih > 0)) {
    bool horiz = !VerticalTabs();
    if (imagePosition_ == ipLeft && horiz && !std_) OffsetRect(img, 20, 0);
    else if (imagePosition_ == ipRight && horiz && std_) OffsetRect(img, -20, 0);
    else if (imagePosition_ == ipTop && ((tabOrientation_ == toLeft && std_) || (tabOrientation_ == toRight && !std_)))
      OffsetRect(img, 0, 20);
    else if (imagePosition_ == ipBottom &&
             ((tabOrientation_ == toLeft && !std_) || (tabOrientation_ == toRight && std_)))
      OffsetRect(img, 0, -20);
  }
  if (images_) {
    int x = img.Left, y = img.Top;
    if (imagePosition_ != ipStretch) {
      // The spare room decides the offset. A 16 by 16 image in a strip 24 pixels high has sy = 8,
      // so vaCenter puts it 4 pixels down and vaBottom 8.
      int sx = img.Width() - iw, sy = img.Height() - ih;
      x += imageAlignment_ == haCenter ? sx / 2 : imageAlignment_ == haRight ? sx : 0;
      y += imageAlignmentVertical_ == vaCenter ? sy / 2 : imageAlignmentVertical_ == vaBottom ? sy : 0;
    }
    // Without an image of its own for the disabled state, the normal one is drawn with the tab's
    // enabled flag. If there is one, it is drawn as an enabled image, since it already shows the
    // state.
    if (t->DisabledIndex == -1) {
      if (t->ImageIndex != -1) images_->Draw(c, x, y, t->ImageIndex, t->Enabled);
    } else if (t->Enabled) {
      if (t->ImageIndex != -1) images_->Draw(c, x, y, t->ImageIndex, true);
    } else {
      images_->Draw(c, x, y, t->DisabledIndex, true);
    }
  }

  TRzTextStyle style;
  TColor color;
  // Hot tracking comes before selection, so a selected tab under the mouse takes the hot style. A
  // disabled tab never does.
  if (t->Enabled && Index == hotTab_ && hotTrack_) {
    style = tsHotTrack;
    if (hotTrackStyle_ == htsText)
      color = hotTrackColorType_ == htctActual ? hotTrackColor_ : OppositeHueColor(hotTrackColor_, 140);
    else color = textColors_->Selected();
    // The bar is drawn before the caption so that the text lies over it. In this style the
    // selected tab has a bar even when it isn't hot, in the highlight color.
    if (hotTrackStyle_ == htsTabBar) DrawHotBar(Index, true);
  } else if (Index == tabIndex_) {
    style = tsSelected;
    color = textColors_->Selected();
    if (hotTrack_ && hotTrackStyle_ == htsTabBar) DrawHotBar(Index, false);
  } else if (t->Enabled) {
    style = tsUnselected;
    color = textColors_->Unselected();
  } else {
    style = tsDisabled;
    color = textColors_->Disabled();
  }
  bool handled = false;
  // The handler works on a copy, so a color it changes without setting handled has no effect.
  TColor asked = color;
  DoGetTextColor(Index, style, handled, asked);
  if (handled) color = asked;

  // DrawCaption narrows this rectangle to the text block, and the focus rectangle below is built
  // from the result. With an empty caption it remains the whole text area.
  TRect placed = text;
  if (!t->Caption.empty()) DrawCaption(Index, placed, color);
  if (showCloseButtonOnActiveTab_ && Index == tabIndex_ && activeCloseButton_)
    activeCloseButton_->SetBoundsRect(ActiveCloseButtonBounds(q));
  if (FocusCuesShown() && showFocusRect_ && Index == tabIndex_ && Focused()) {
    TRect f = placed;
    if (!VerticalTabs()) {
      --f.Left;
      f.Right += 1;
      f.Bottom += 1;
    } else {
      --f.Top;
      ++f.Bottom;
    }
    if (IsRoundOrSquare(tabStyle_)) {
      switch (tabOrientation_) {
        case toTop: ++f.Top; break;
        case toLeft: f.Left += 2; break;
        case toBottom: --f.Bottom; break;
        default: f.Right -= 2; break;
      }
    }
    // A focus rectangle is drawn by inverting, and its look depends on the colors in the device
    // context. Fixed white and black keep it independent of the tab's colors.
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->Font()->SetColor(clBlack);
    c->DrawFocusRect(f);
  }
}

void TRzCustomTabControl::DrawHotBar(int Index, bool Hot) {
  TCanvas* c = buffer_->Canvas();
  TRect r = TabRect(Index);
  // The bar is made to overshoot the tab by a pixel so that it reaches the very edge. PaintTab's
  // region cuts off the surplus, so this method relies on being called while that region is set.
  InflateRect(r, 1, 1);
  TColor color;
  if (!Hot) color = tabColors_->HighlightBar();
  else if (hotTrackColorSource_ == htcsTabColor) color = ShadeColor(tabs_->Items(Index)->Color, 40);
  else if (hotTrackColorType_ == htctActual) color = hotTrackColor_;
  else color = OppositeHueColor(hotTrackColor_, 140);
  switch (tabOrientation_) {
    case toTop: r.Bottom = r.Top + 6; break;
    case toLeft: r.Right = r.Left + 6; break;
    case toBottom: r.Top = r.Bottom - 4; break;
    default: r.Left = r.Right - 4; break;
  }
  TPenStyle oldStyle = c->Pen()->Style();
  TColor oldColor = c->Brush()->Color();
  // Without a pen the bar has no border in another color. The pen style and brush color are put
  // back afterwards, while the brush style stays solid.
  c->Pen()->SetStyle(psClear);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(color);
  c->Rectangle(r);
  c->Pen()->SetStyle(oldStyle);
  c->Brush()->SetColor(oldColor);
}

// ---------------------------------------------------------------------------------
// Captions

void TRzCustomTabControl::DrawCaption(int Index, TRect& TextRect, TColor Color) {
  // Measures all lines first, then narrows TextRect to the block they form, then draws them one by
  // one. The caller sees the narrowed rectangle; with no lines it is left as it was.
  TRzTabData* t = tabs_->Items(Index);
  bool bold = Index == tabIndex_ && boldCurrentTab_;
  std::vector<AnsiString> lines;
  SplitCaption(t->Caption, lines);
  if (lines.empty()) return;
  bool horiz = textOrientation_ == orHorizontal;
  std::vector<TSize> sizes;
  TSize block{};
  {
    // Measuring needs the same bold style as drawing, or the alignment would be off. The scopes
    // end in reverse order: the font is deselected before its style is put back.
    TFontStyleScope style(tabFont_, rztabs::BoldIf(bold));
    SelectTabFont();
    auto restore = Finally([this] { RestoreTabFont(); });
    for (const AnsiString& line : lines) {
      sizes.push_back(TextExtent(line, horiz));
      rztabs::StackLine(block, sizes.back(), horiz);
    }
  }
  TRect& r = TextRect;
  if (horiz) {
    if (textAlignmentVertical_ == vaBottom) {
      r.Top = r.Bottom - block.cy;
    } else if (textAlignmentVertical_ == vaCenter) {
      // A block of 14 in a height of 30 gives sp = 8, so the text takes the middle 14 rows. If the
      // block is taller than the area, sp is negative and the rectangle grows, so the overhang
      // isn't clipped by it.
      int sp = (r.Height() - block.cy) / 2;
      r.Top += sp;
      r.Bottom -= sp;
    }
    int y = r.Top;
    for (size_t k = 0; k < lines.size(); ++k) {
      int spare = r.Width() - sizes[k].cx;
      int x = r.Left + (textAlignment_ == haCenter ? spare / 2 : textAlignment_ == haRight ? spare : 0);
      TPoint o(x, y);
      DrawTabText(lines[k], o, r, Color, bold);
      y += sizes[k].cy;
    }
    return;
  }
  // On right-hand tabs vertical text runs downwards and its lines stack from right to left.
  // Otherwise it runs upwards and they stack from left to right.
  bool down = tabOrientation_ == toRight;
  if (textAlignment_ == haCenter) {
    int sp = (r.Width() - block.cx) / 2;
    r.Left += sp;
    r.Right -= sp;
  } else if (down && textAlignment_ == haLeft) {
    r.Right = r.Left + block.cx;
  } else if (!down && textAlignment_ == haRight) {
    r.Left = r.Right - block.cx;
  }
  int across = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    int spare = r.Height() - sizes[k].cy;
    TPoint o;
    if (down) {
      int off = textAlignmentVertical_ == vaTop ? 0 : textAlignmentVertical_ == vaCenter ? spare / 2 : spare;
      o = TPoint(r.Right - across, r.Top + off);
    } else {
      // Upward text starts at the bottom, so the offsets are reversed. With a height of 60 and a
      // line of 40, spare is 20 and vaTop starts 20 above the bottom, which makes the text end
      // exactly at the top.
      int off = textAlignmentVertical_ == vaTop ? spare : textAlignmentVertical_ == vaCenter ? spare / 2 : 0;
      o = TPoint(r.Left + across, r.Bottom - off);
    }
    DrawTabText(lines[k], o, r, Color, bold);
    across += sizes[k].cx;
  }
}

// Draws the parts one after another and advances Origin past each, so on return it stands at the
// end of the line. Each part selects the font anew, because underlining belongs to the font.
void TRzCustomTabControl::DrawTabText(const AnsiString& Line, TPoint& Origin, const TRect& Clip, TColor Color,
                                      bool Bold) {
  // With hidden cues the line has lost its markers already.
  std::vector<TLinePart> parts = AccelCuesShown() ? SplitAtMarker(Line) : std::vector<TLinePart>{{Line, false}};
  HDC dc = buffer_->Canvas()->Handle();
  RECT clip = Clip;
  for (const TLinePart& part : parts) {
    if (part.Text.empty()) continue;
    TFontStyles extra = rztabs::BoldIf(Bold);
    if (part.Underline) extra += fsUnderline;
    TFontStyleScope style(tabFont_, extra);
    SelectTabFont();
    auto restore = Finally([this] { RestoreTabFont(); });
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(Color)));
    ExtTextOutA(dc, Origin.X, Origin.Y, ETO_CLIPPED, &clip, part.Text.c_str(), static_cast<UINT>(part.Text.size()),
                nullptr);
    // Measured while this part's font is still selected. The extent ignores rotation, so cx is the
    // length along the text and moves Y for vertical captions, upwards or downwards.
    SIZE s{};
    GetTextExtentPoint32A(dc, part.Text.c_str(), static_cast<int>(part.Text.size()), &s);
    if (textOrientation_ == orHorizontal) Origin.X += s.cx;
    else if (tabOrientation_ == toRight) Origin.Y += s.cx;
    else Origin.Y -= s.cx;
  }
}

// ---------------------------------------------------------------------------------
// Outlines

void TRzCustomTabControl::AddCommand(int Code, int X, int Y) {
  // Outlines are kept as a flat list of numbers. Code 0 sets the pen to the frame color, 2 reads
  // that color anew, 3 moves, 4 draws a line, and 5 and 6 draw the strong and the faint shadow
  // line. Codes 2 to 6 are followed by two numbers, and both loops in DrawOutline rely on that.
  commands_.push_back(Code);
  commands_.push_back(X);
  commands_.push_back(Y);
}

// Turns the tab's shape into one move and a chain of lines. The last point isn't joined to the
// first, so the tab stays open at its foot.
void TRzCustomTabControl::BuildTabOutline(int Index) {
  std::vector<TPoint> pts = TabShapePoints(Index);
  size_t expected;
  switch (tabStyle_) {
    case tsDoubleSlant: expected = softCorners_ ? 6 : 4; break;
    case tsCutCorner: expected = 5; break;
    case tsRoundCorners: expected = 6; break;
    case tsSquareCorners: expected = 4; break;
    default: expected = softCorners_ ? 6 : 5; break;
  }
  // The number of points is fixed by the style and, for slanted tabs, by softCorners_. Anyone
  // changing TabShapePoints has to change this table with it, or painting throws.
  if (pts.size() != expected) throw ERzTabControlError(sRzIncorrectNumberOfPoints);
  AddCommand(0);
  AddCommand(3, LogicalToClient(pts[0]));
  for (size_t k = 1; k < pts.size(); ++k) AddCommand(4, LogicalToClient(pts[k]));
}

// A strong line one pixel inside the right and bottom edges, then a faint one on the edges. For
// corners (100,20), (100,80) and (0,80) the strong line goes (99,21), (99,79), (0,79), and the
// faint one from (99,20) round the corners to (0,79).
void TRzCustomTabControl::AddShadow(const TPoint& TR, const TPoint& BR, const TPoint& BL) {
  if (hotOnlyRepaint_) return;
  AddCommand(3, TR.X - 1, TR.Y + 1);
  AddCommand(5, BR.X - 1, BR.Y - 1);
  AddCommand(5, BL.X, BL.Y - 1);
  AddCommand(3, TR.X - 1, TR.Y);
  AddCommand(6, TR);
  AddCommand(6, BR);
  AddCommand(6, BL);
  AddCommand(6, BL.X, BL.Y - 1);
}

void TRzCustomTabControl::BuildCardOutline(int Row) {
  TRect cr = CardRect(Row);
  TPoint tl(cr.Left, cr.Top), tr(cr.Right, cr.Top), br(cr.Right, cr.Bottom), bl(cr.Left, cr.Bottom);
  bool shadow = tabOrientation_ == toTop && tabSequence_ == tsStandard && showShadow_;
  // The front card leaves its edge open where the selected tab stands, provided that tab is in
  // view. All other cards get an unbroken edge.
  bool joined = Row == 0 && tabIndex_ >= 0 && tabIndex_ < tabs_->Count() && TabInView(tabIndex_);
  if (!joined) {
    AddCommand(0);
    AddCommand(3, tl);
    if (!shadow) {
      AddCommand(4, tr);
      if (showFullFrame_) {
        AddCommand(4, br);
        AddCommand(4, bl);
        AddCommand(4, tl);
      }
    } else {
      // The frame is pulled in by two pixels on the right and at the bottom, which is the room
      // AddShadow fills.
      AddCommand(4, tr.X - 2, tr.Y);
      AddCommand(4, br.X - 2, br.Y - 2);
      AddCommand(4, bl.X, bl.Y - 2);
      AddCommand(4, tl);
      AddShadow(tr, br, bl);
    }
    return;
  }
  std::vector<TPoint> pts = TabShapePoints(tabIndex_);
  // a1 and a2 are the two feet of the selected tab. The edge is drawn up to one and resumed at the
  // other: with feet at x = 41 and 90, the top edge runs from the left to 41 and goes on from 90.
  TPoint a1 = LogicalToClient(TPoint(pts.front().X + 1, pts.front().Y));
  TPoint a2 = LogicalToClient(pts.back());
  bool sff = showFullFrame_;
  // LineTo stops short of its end point. That is why some end points below lie one pixel further
  // on: the last pixel of the edge would be missing otherwise.
  auto M = [&](const TPoint& p) { AddCommand(3, p); };
  auto L = [&](const TPoint& p) { AddCommand(4, p); };
  auto P = [](int x, int y) { return TPoint(x, y); };
  if (!IsRoundOrSquare(tabStyle_)) {
    switch (tabOrientation_) {
      case toTop:
        AddCommand(0);
        if (shadow) {
          M(tl), L(a1), M(a2), L(P(tr.X - 2, tr.Y));
          if (sff) L(P(br.X - 2, br.Y - 2)), L(P(bl.X, bl.Y - 2)), L(P(tl.X, tl.Y - 1));
          AddShadow(tr, br, bl);
        } else if (sff) {
          M(tl), L(a1), M(a2), L(tr), L(br), L(bl), L(tl);
        } else {
          M(tl), L(a1), M(a2), L(P(tr.X + 1, tr.Y));
        }
        break;
      case toLeft:
        AddCommand(0);
        if (sff) M(tl), L(tr), L(br), L(bl), L(a1), M(a2), L(tl);
        else M(P(bl.X - 1, bl.Y)), L(P(a1.X - 1, a1.Y)), M(P(a2.X - 1, a2.Y)), L(P(tl.X - 1, tl.Y - 1));
        break;
      case toBottom:
        AddCommand(0);
        // The bottom edge is walked from right to left, so the tab's far foot a2 comes first and
        // the gap ends at a1.
        if (sff) M(tl), L(tr), L(br), L(P(a2.X - 1, a2.Y)), M(P(a1.X - 1, a1.Y)), L(bl), L(tl);
        else M(P(br.X, br.Y + 1)), L(P(a2.X - 1, a2.Y + 1)), M(P(a1.X - 1, a1.Y + 1)), L(P(bl.X - 1, bl.Y + 1));
        break;
      default:
        AddCommand(0);
        if (sff) M(tl), L(tr), L(a1), M(a2), L(br), L(bl), L(tl);
        else M(P(tr.X + 1, tr.Y)), L(P(a1.X + 1, a1.Y)), M(P(a2.X + 1, a2.Y)), L(P(br.X + 1, br.Y + 1));
        break;
    }
    return;
  }
  // Round and square tabs: the selected tab is larger, and its foot joins the card by one pixel.
  auto joint = [&] { M(a2), L(a2), L(P(a2.X + 1, a2.Y)); };
  switch (tabOrientation_) {
    case toTop:
      if (shadow) {
        AddCommand(0);
        M(P(bl.X, bl.Y - 2)), L(tl), L(a1), M(a2), L(P(tr.X - 2, tr.Y)), L(P(br.X - 2, br.Y - 2)),
            L(P(bl.X - 1, bl.Y - 2));
        AddShadow(tr, br, bl);
        AddCommand(0);
      } else if (sff) {
        M(bl);
        AddCommand(0);
        L(tl), L(a1), M(a2), L(tr), L(br), L(P(bl.X - 1, bl.Y));
      } else {
        AddCommand(0);
        M(tl), L(a1), M(a2), L(P(tr.X + 1, tr.Y));
      }
      joint();
      break;
    case toLeft:
      if (sff) {
        M(bl);
        AddCommand(0);
        L(a1), M(a2), L(tl), L(tr), L(br), L(P(bl.X - 1, bl.Y));
      } else {
        M(P(bl.X - 1, bl.Y));
        AddCommand(0);
        L(P(a1.X - 1, a1.Y)), M(P(a2.X - 1, a2.Y)), L(P(tl.X - 1, tl.Y));
      }
      break;
    case toBottom: {
      TPoint a1b(a1.X - 1, a1.Y), a2b(a2.X - 1, a2.Y);
      if (sff) {
        M(bl);
        AddCommand(0);
        L(tl), L(tr), L(br), L(a2b), M(a1b), L(bl);
      } else {
        AddCommand(0);
        M(P(br.X, br.Y + 1)), L(P(a2b.X, a2.Y + 1)), M(P(a1b.X, a2.Y + 1)), L(P(bl.X - 1, bl.Y + 1));
      }
      break;
    }
    default:
      if (sff) {
        M(bl);
        AddCommand(0);
        // The top edge runs one pixel past the corner so that the corner pixel is set. The pen
        // then goes back to tr to walk down the right side.
        L(tl), L(P(tr.X + 1, tr.Y)), M(tr), L(a1), M(a2), L(br), L(P(bl.X - 1, bl.Y));
      } else {
        AddCommand(0);
        M(P(tr.X + 1, tr.Y)), L(P(a1.X + 1, a1.Y)), M(P(a2.X + 1, a2.Y)), L(P(br.X + 1, br.Y + 1));
      }
      break;
  }
}

void TRzCustomTabControl::DrawOutline() {
  TCanvas* c = buffer_->Canvas();
  TColor frame = AdjustedFlatColor();
  bool shadow = false;
  // A first pass over the list finds out whether there is a shadow, because the parent's image is
  // costly and needed for nothing else here.
  for (size_t k = 0; k < commands_.size();) {
    int code = commands_[k];
    if (code == 5 || code == 6) shadow = true;
    k += code >= 2 && code <= 6 ? 3 : 1;
  }
  TOwned<TBitmap> parent;
  if (shadow) {
    parent = MakeOwned<TBitmap>();
    parent->SetSize(Width(), Height());
    PaintParentImage(this, parent->Canvas());
  }
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  c->Pen()->SetMode(pmCopy);
  for (size_t k = 0; k < commands_.size();) {
    int code = commands_[k];
    int x = 0, y = 0;
    if (code >= 2 && code <= 6) {
      x = commands_[k + 1];
      y = commands_[k + 2];
      k += 3;
    } else {
      ++k;
    }
    switch (code) {
      case 0: c->Pen()->SetColor(frame); break;
      case 2: frame = AdjustedFlatColor(); break;
      case 3: c->MoveTo(x, y); break;
      case 4: c->LineTo(x, y); break;
      case 5:
      case 6: {
        // A shadow line starts where the last command left the pen, as LineTo does. The MoveTo at
        // the end of this case keeps that true for the next one.
        TPoint from = c->PenPos();
        Byte alpha = code == 5 ? 30 : 15;
        // Shadow lines are drawn only if horizontal or vertical; a slanted one would just move the
        // pen.
        if (from.X == x || from.Y == y) {
          int x0 = std::min(from.X, x), x1 = std::max(from.X, x), y0 = std::min(from.Y, y), y1 = std::max(from.Y, y);
          // Both end points are included, so neighbouring lines share their corner pixel. It
          // doesn't turn darker, because black is blended with the parent's image and not with
          // what the buffer already holds. This also makes the shadow lie on the parent's
          // background instead of the card's fill.
          for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px)
              c->SetPixels(px, py, BlendByAlpha(clBlack, parent->Canvas()->Pixels(px, py), alpha));
        }
        c->MoveTo(x, y);
        break;
      }
      default: break;
    }
  }
}
