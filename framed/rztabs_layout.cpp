// Tab layout: captions are measured, tabs sized and put into rows in one orientation-free
// frame (x along the strip, y across it, the row next to the card largest), a long single
// row scrolls, and the selected row is brought next to the card.
#include "framed/rztabs.h"
#include "framed/rztabs_internal.h"

#include "platform/core/owned.h"
#include "platform/vcl/graphics.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cstdlib>

using rztabs::IsRoundOrSquare;
using rztabs::TFontStyleScope;

namespace {

// The caption's lines at every CR LF; an empty caption has none.
std::vector<AnsiString> CaptionLines(const AnsiString& Text) {
  std::vector<AnsiString> lines;
  if (Text.empty()) return lines;
  size_t start = 0;
  for (;;) {
    size_t k = Text.find("\r\n", start);
    if (k == AnsiString::npos) {
      lines.push_back(Text.substr(start));
      break;
    }
    lines.push_back(Text.substr(start, k - start));
    start = k + 2;
  }
  return lines;
}

// The line as measured: its first marker dropped, a doubled one kept once, a final one kept.
AnsiString WithoutFirstMarker(const AnsiString& Line) {
  size_t k = Line.find('&');
  if (k == AnsiString::npos || k + 1 >= Line.size()) return Line;
  AnsiString out = Line;
  out.erase(k, 1);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Quantities of the strip

int TRzCustomTabControl::TabOverlapFor(int X) const {
  switch (tabStyle_) {
    case tsSingleSlant:
    case tsBackSlant: return X / 2;
    case tsDoubleSlant: return X;
    case tsSquareCorners: return tabOverlap_ + 1;
    default: return tabOverlap_;
  }
}

bool TRzCustomTabControl::TextAndTabsAgree() const { return VerticalTabs() == (textOrientation_ == orVertical); }

TRect TRzCustomTabControl::ClientArea() {
  if (HandleAllocated()) return TRect(0, 0, ClientWidth() - 1, ClientHeight() - 1);
  return TRect(0, 0, Width() - 1, Height() - 1);
}

int TRzCustomTabControl::TabAreaThickness() const {
  if (!showCard_) return VerticalTabs() ? Width() - 1 : Height() - 1;
  return StyleMargin() + fixedDimension_ + (fixedDimension_ - rowOverlap_) * (rowCount_ - 1);
}

TRect TRzCustomTabControl::TabAreaRect() const {
  int a = TabAreaThickness(), w = Width() - 1, h = Height() - 1;
  switch (tabOrientation_) {
    case toTop:
      if (showShadow_ && tabSequence_ == tsStandard) w -= 2;
      return TRect(0, 0, w, a);
    case toLeft: return TRect(0, 0, a, h);
    case toBottom: return TRect(0, h - a, w, h);
    default: return TRect(w - a, 0, w, h);
  }
}

int TRzCustomTabControl::TabAreaLength() const {
  TRect r = TabAreaRect();
  return VerticalTabs() ? r.Height() : r.Width();
}

// The height of "A" in the tab font and a little room around it.
int TRzCustomTabControl::ScrollButtonBase() {
  SelectTabFont();
  auto restore = Finally([this] { RestoreTabFont(); });
  SIZE s{};
  if (!GetTextExtentPoint32A(buffer_->Canvas()->Handle(), "A", 1, &s)) s.cy = 0;
  return s.cy + (textOrientation_ == orVertical ? 2 : 4);
}

int TRzCustomTabControl::ScrollButtonLength() {
  int b = ScrollButtonBase();
  bool agree = (!VerticalTabs() && textOrientation_ == orHorizontal && tabHeight_ > 0) ||
               (VerticalTabs() && textOrientation_ == orVertical && tabWidth_ > 0);
  if (agree) b = std::max(b, fixedDimension_ - 2);
  return b;
}

int TRzCustomTabControl::ScrollButtonThickness() {
  int b = ScrollButtonBase();
  bool agree = TextAndTabsAgree() && b <= (VerticalTabs() ? tabWidth_ : tabHeight_);
  return agree ? std::max(b, fixedDimension_ - 2) : std::min(b, fixedDimension_ - 2);
}

int TRzCustomTabControl::CloseButtonLength() {
  return showCloseButton_ && tabs_->Count() > 0 ? ScrollButtonLength() : 0;
}

int TRzCustomTabControl::MenuButtonLength() { return showMenuButton_ && tabs_->Count() > 0 ? ScrollButtonLength() : 0; }

int TRzCustomTabControl::InViewRoom() {
  int c = TabAreaLength() - 2 * ScrollButtonLength() - 2 * margin_;
  if (showCloseButton_) c -= CloseButtonLength() + 2;
  if (showMenuButton_) c -= MenuButtonLength() + 2;
  return c;
}

int TRzCustomTabControl::ScrollOffset() const {
  if (firstShownTab_ < 0 || firstShownTab_ >= tabs_->Count()) return 0;
  int s = IsRoundOrSquare(tabStyle_) ? 2 : 0;
  const TRect& r = tabs_->Items(firstShownTab_)->RawRect;
  return tabSequence_ == tsStandard ? r.Left - s - margin_ : s + margin_ + r.Right;
}

// ---------------------------------------------------------------------------------
// Text measurement

void TRzCustomTabControl::SelectTabFont() {
  LOGFONTA lf{};
  lf.lfHeight = tabFont_->Height();
  lf.lfWidth = 0;
  lf.lfEscapement = textOrientation_ == orVertical ? (tabOrientation_ == toRight ? 2700 : 900) : 0;
  lf.lfOrientation = lf.lfEscapement;
  TFontStyles st = tabFont_->Style();
  lf.lfWeight = st.Contains(fsBold) ? 700 : 400;
  lf.lfItalic = st.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = st.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = st.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = tabFont_->Charset();
  AnsiString name = tabFont_->Name();
  std::snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", name.c_str());
  HFONT font = CreateFontIndirectA(&lf);
  HDC dc = buffer_->Canvas()->Handle();
  int saved = SaveDC(dc);
  if (saved == 0) {
    DeleteObject(font);
    throw ERzTabControlError(sRzSaveDCError);
  }
  savedDCs_.push_back(saved);
  fontStack_.push_back(font);
  SelectObject(dc, font);
}

void TRzCustomTabControl::RestoreTabFont() {
  if (fontStack_.empty()) return;
  HDC dc = buffer_->Canvas()->Handle();
  RestoreDC(dc, savedDCs_.back());
  savedDCs_.pop_back();
  DeleteObject(fontStack_.back());
  fontStack_.pop_back();
}

void TRzCustomTabControl::SplitCaption(const AnsiString& Caption, std::vector<AnsiString>& Lines) {
  Lines = CaptionLines(AccelCuesShown() ? Caption : StripAccelerators(Caption));
}

TSize TRzCustomTabControl::TextExtent(const AnsiString& Text, bool Horizontal) {
  TSize total{};
  HDC dc = buffer_->Canvas()->Handle();
  for (const AnsiString& raw : CaptionLines(Text)) {
    AnsiString line = WithoutFirstMarker(raw);
    SIZE s;
    TSize e{};
    if (GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &s))
      e = Horizontal ? TSize{s.cx, s.cy} : TSize{s.cy, s.cx};
    rztabs::StackLine(total, e, Horizontal);
  }
  return total;
}

TSize TRzCustomTabControl::BaseTextSize(TFont* Font) {
  TFontStyleScope bold(tabFont_, rztabs::BoldIf(boldCurrentTab_));
  SelectTabFont();
  TSize e;
  {
    auto restore = Finally([this] { RestoreTabFont(); });
    e = TextExtent(IsRoundOrSquare(tabStyle_) ? "AAA" : "A", textOrientation_ == orHorizontal);
  }
  int h = std::abs(Font->Height());
  return textOrientation_ == orHorizontal ? TSize{e.cx, h} : TSize{h, e.cy};
}

// ---------------------------------------------------------------------------------
// Tab sizes

TSize TRzCustomTabControl::TabContentSize(int Index, const TSize& Base) {
  TRzTabData* t = tabs_->Items(Index);
  if (!t->Visible) return TSize{};
  TSize img{};
  if (images_ && t->ImageIndex != -1) img = TSize{images_->Width(), images_->Height()};
  TSize text{};
  if (!t->Caption.empty()) text = TextExtent(t->Caption, textOrientation_ == orHorizontal);
  TSize c;
  switch (imagePosition_) {
    case ipLeft:
    case ipRight: c = TSize{imageMargin_ + img.cx + text.cx, std::max(img.cy, text.cy)}; break;
    case ipTop:
    case ipBottom: c = TSize{std::max(img.cx, text.cx), imageMargin_ + img.cy + text.cy}; break;
    case ipBack: c = TSize{std::max(img.cx, text.cx), std::max(img.cy, text.cy)}; break;
    default: c = text; break;
  }
  if (tabWidth_ == 0) c.cx = std::max(c.cx, Base.cx);
  if (tabHeight_ == 0) c.cy = std::max(c.cy, Base.cy);
  if (showCloseButtonOnActiveTab_) {
    if (!VerticalTabs() && textOrientation_ == orHorizontal) c.cx += 20;
    else if (VerticalTabs() && textOrientation_ == orVertical) c.cy += 20;
  }
  return c;
}

TSize TRzCustomTabControl::TabSizeFromContent(TSize Content) const {
  int c = Content.cx + 2, d = Content.cy + 2, th = tabHeight_, ccs = cutCornerSize_;
  bool vert = VerticalTabs();
  TSize r;
  switch (tabStyle_) {
    case tsSingleSlant:
    case tsBackSlant:
      r = vert ? TSize{c + 4, 2 * TabOverlapFor(c + 4) + d + 4 + th / 2}
               : TSize{2 * TabOverlapFor(d + 4) + c + 4 + th / 2, d + 4};
      break;
    case tsDoubleSlant:
      r = vert ? TSize{c + 4, 2 * TabOverlapFor(c) + d + 4 + th} : TSize{2 * TabOverlapFor(d) + c + 4 + th, d + 4};
      break;
    case tsCutCorner:
      if (textOrientation_ == orHorizontal) r = vert ? TSize{c + ccs + 5, d + 8} : TSize{2 * ccs + c + 6, d + 5};
      else r = vert ? TSize{c + 5, 2 * ccs + d + 6} : TSize{c + 8, d + ccs + 5};
      break;
    default: r = TSize{c + 4, d + 4}; break;
  }
  if (tabWidth_ > 0) r.cx = tabWidth_;
  if (tabHeight_ > 0) r.cy = tabHeight_;
  return r;
}

// Each tab is measured once per layout; the row count tries several room sizes.
int TRzCustomTabControl::TabLength(int Index, const TSize& Base, int MW, int MH, int Avail) {
  auto k = static_cast<size_t>(Index);
  if (k >= lengths_.size()) lengths_.resize(k + 1, -1);
  if (lengths_[k] < 0) {
    TSize c = TabContentSize(Index, Base);
    if (VerticalTabs()) c.cx = std::max(c.cx, MW);
    else c.cy = std::max(c.cy, MH);
    TSize s = TabSizeFromContent(c);
    lengths_[k] = VerticalTabs() ? s.cy : s.cx;
  }
  return std::min(lengths_[k], Avail - (IsRoundOrSquare(tabStyle_) ? 4 : 0));
}

// ---------------------------------------------------------------------------------
// Rows

int TRzCustomTabControl::CountRows(const TSize& Base, int MW, int MH) {
  std::vector<int> visible;
  for (int i = 0; i < tabs_->Count(); ++i)
    if (tabs_->Items(i)->Visible) visible.push_back(i);
  if (visible.empty()) return 1;
  int avail = TabAreaLength() - 2 * margin_;
  int ov = TabOverlapFor(fixedDimension_);
  int guard = 2 * static_cast<int>(visible.size()) + 2;
  for (int j = 1;; ++j, avail -= rowIndent_) {
    int k = 1, p = margin_;
    bool rowEmpty = true, restart = false;
    for (size_t n = 0; n < visible.size() && !restart;) {
      int len = TabLength(visible[n], Base, MW, MH, avail);
      if (p + len < avail) {
        p += len - ov + 1;
        rowEmpty = false;
        ++n;
      } else if (k < j) {
        ++k;
        p = margin_;
        // A tab too long for an empty row keeps that row to itself.
        if (rowEmpty) ++n;
        rowEmpty = true;
      } else if (!rowEmpty || n + 1 < visible.size()) {
        restart = j < guard;
        if (!restart) return k;
      } else {
        ++n;
      }
    }
    if (!restart) return k;
  }
}

void TRzCustomTabControl::PlaceTabs(const TSize& Base, int MW, int MH) {
  int f = fixedDimension_;
  int y = TabAreaThickness() - f;
  int avail = TabAreaLength() - 2 * margin_;
  if (multiLine_) {
    avail -= (rowCount_ - 1) * rowIndent_;
  } else {
    if (showCloseButton_) avail -= CloseButtonLength() + 2;
    if (showMenuButton_) avail -= MenuButtonLength() + 2;
    avail -= 2 * ScrollButtonLength() + 2;
  }
  int ov = TabOverlapFor(f);
  int row = 0;
  bool standard = tabSequence_ == tsStandard;
  int start = standard ? margin_ : -margin_;
  int p = start;
  for (int i = 0; i < tabs_->Count(); ++i) {
    TRzTabData* t = tabs_->Items(i);
    if (!t->Visible) {
      t->RawRect = TRect();
      t->Row = 0;
      continue;
    }
    int len = TabLength(i, Base, MW, MH, avail);
    for (;;) {
      bool full = multiLine_ && (standard ? p + len >= avail : p - len <= -avail);
      if (full) {
        bool atStart = p == start;
        if (atStart) {
          t->RawRect = standard ? TRect(p, y, p + len, y + f) : TRect(p - len, y, p, y + f);
          t->Row = row;
        }
        p = start;
        y -= f - rowOverlap_;
        ++row;
        if (atStart) break;
        continue;
      }
      t->RawRect = standard ? TRect(p, y, p + len, y + f) : TRect(p - len, y, p, y + f);
      t->Row = row;
      p = standard ? p + len - ov + 1 : p - len + ov - 1;
      break;
    }
  }
  if (!standard) {
    int d = multiLine_ ? Width() : std::abs(p);
    for (int i = 0; i < tabs_->Count(); ++i) {
      TRzTabData* t = tabs_->Items(i);
      if (t->Visible) OffsetRect(t->RawRect, d, 0);
    }
  }
}

void TRzCustomTabControl::JustifyRows() {
  bool standard = tabSequence_ == tsStandard;
  std::vector<int> run;
  auto justify = [&] {
    if (run.empty()) return;
    TRect first = tabs_->Items(run.front())->RawRect, last = tabs_->Items(run.back())->RawRect;
    int span = standard ? last.Right - first.Left : first.Right - last.Left;
    if (IsRoundOrSquare(tabStyle_)) span += 4;
    int extra = TabAreaLength() - (2 * margin_ + (rowCount_ - 1) * rowIndent_ + span);
    if (extra <= 0) return;
    int n = static_cast<int>(run.size()), each = extra / n, rest = extra % n, moved = 0;
    for (int k = 0; k < n; ++k) {
      int grow = each + (k < rest ? 1 : 0);
      TRect& r = tabs_->Items(run[static_cast<size_t>(k)])->RawRect;
      if (standard) {
        r.Left += moved;
        r.Right += moved + grow;
      } else {
        r.Right -= moved;
        r.Left -= moved + grow;
      }
      moved += grow;
    }
  };
  for (int i = 0; i < tabs_->Count(); ++i) {
    TRzTabData* t = tabs_->Items(i);
    if (!t->Visible) continue;
    if (!run.empty() && tabs_->Items(run.back())->Row != t->Row) {
      justify();
      run.clear();
    }
    run.push_back(i);
  }
  justify();
}

void TRzCustomTabControl::CalcTabLayout() {
  lengths_.assign(static_cast<size_t>(tabs_->Count()), -1);
  TSize base = BaseTextSize(Font());
  TFontStyleScope bold(tabFont_, rztabs::BoldIf(boldCurrentTab_));
  SelectTabFont();
  auto restore = Finally([this] { RestoreTabFont(); });
  int mw = 0, mh = 0, tw = 0, th = 0;
  std::vector<TSize> contents(static_cast<size_t>(tabs_->Count()));
  for (int i = 0; i < tabs_->Count(); ++i) {
    if (!tabs_->Items(i)->Visible) continue;
    TSize c = TabContentSize(i, base);
    contents[static_cast<size_t>(i)] = c;
    mw = std::max(mw, c.cx);
    mh = std::max(mh, c.cy);
  }
  for (int i = 0; i < tabs_->Count(); ++i) {
    if (!tabs_->Items(i)->Visible) continue;
    TSize c = contents[static_cast<size_t>(i)];
    c.cx = std::max(c.cx, base.cx);
    c.cy = std::max(c.cy, base.cy);
    TSize s = TabSizeFromContent(c);
    tw = std::max(tw, s.cx);
    th = std::max(th, s.cy);
  }
  if (tabWidth_ > 0) tw = tabWidth_;
  if (tabHeight_ > 0) th = tabHeight_;
  fixedDimension_ = VerticalTabs() ? tw : th;
  SetRowCount(multiLine_ ? CountRows(base, mw, mh) : 1);
  PlaceTabs(base, mw, mh);
  if (multiLine_ && alignTabs_ && ((!VerticalTabs() && tabWidth_ == 0) || (VerticalTabs() && tabHeight_ == 0)))
    JustifyRows();
}

// ---------------------------------------------------------------------------------
// Updating, scrolling and the selected row

void TRzCustomTabControl::UpdateLayout() {
  if (!layoutDirty_) return;
  layoutDirty_ = false;
  CalcTabLayout();
  regionCache_->Clear();
  // A fresh layout puts the rows back in tab order; the selected one goes in front again.
  if (tabIndex_ >= 0 && tabIndex_ < tabs_->Count() && tabs_->Items(tabIndex_)->Visible) MoveRowToFront(tabIndex_);

  int n = tabs_->Count();
  int firstVisible = FirstVisibleTab(), lastVisible = LastVisibleTab();
  scrollNeeded_ = false;
  if (!multiLine_ && firstVisible >= 0) {
    int c2 = TabAreaLength() - 2 * margin_;
    if (showCloseButton_) c2 -= CloseButtonLength() + 2;
    if (showMenuButton_) c2 -= MenuButtonLength() + 2;
    scrollNeeded_ = tabSequence_ == tsStandard ? c2 < tabs_->Items(lastVisible)->RawRect.Right
                                               : c2 < tabs_->Items(firstVisible)->RawRect.Right;
  }
  if (scrollNeeded_) {
    int old = firstShownTab_;
    while (firstShownTab_ < n && (firstShownTab_ < 0 || !TabInView(firstShownTab_))) ++firstShownTab_;
    if (firstShownTab_ >= n) {
      firstShownTab_ = std::min(old, n) - 1;
      while (firstShownTab_ >= 0 && !TabInView(firstShownTab_)) --firstShownTab_;
      if (firstShownTab_ < 0) firstShownTab_ = firstVisible;
    }
    if (!scroller_ && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading)) {
      scroller_ = new TRzTabScroller(this);
      scroller_->SetControlStyle(scroller_->ControlStyle() + csNoDesignVisible);
      scroller_->SetBounds(-scroller_->Width() - 1, -scroller_->Height() - 1, scroller_->Width(), scroller_->Height());
      scroller_->SetParent(this);
      scroller_->SetFrameColor(AdjustedFlatColor());
      scroller_->OnUpRightClick = TNotifyEvent(this, &TRzCustomTabControl::ScrollForwardClick);
      scroller_->OnDownLeftClick = TNotifyEvent(this, &TRzCustomTabControl::ScrollBackClick);
    }
  } else {
    firstShownTab_ = firstVisible;
  }

  // The selection moves to a tab that may be selected.
  int start = firstVisible < 0 || tabIndex_ < 0 ? -1 : tabIndex_;
  int result = start;
  if (start >= 0) {
    while (result < n && !CanChange(result)) ++result;
    if (result >= n) {
      result = tabIndex_ == n ? tabIndex_ - 1 : tabIndex_;
      while (result >= 0 && !CanChange(result)) --result;
    }
  }
  if (result != tabIndex_) {
    changeAsked_ = true;
    auto clear = Finally([this] { changeAsked_ = false; });
    if (result != -1) SetTabIndex(result);
  }

  if (PageArea() != pageRect_) Realign();
}

bool TRzCustomTabControl::TabInView(int Tab) {
  if (Tab < 0 || Tab >= tabs_->Count()) return false;
  TRzTabData* t = tabs_->Items(Tab);
  if (!t->Visible) return false;
  if (!scrollNeeded_) return true;
  int c = InViewRoom(), o = ScrollOffset();
  const TRect& r = t->RawRect;
  if (tabSequence_ == tsStandard) return r.Left >= o && r.Right - o <= c;
  return r.Right <= o && o - r.Left <= c;
}

void TRzCustomTabControl::ScrollTabs(bool Forward) {
  int n = tabs_->Count();
  if (Forward) {
    int last = LastVisibleTab();
    if (firstShownTab_ < n - 1 && last >= 0 && !TabInView(last)) {
      int old = firstShownTab_;
      do ++firstShownTab_;
      while (firstShownTab_ < n && !TabInView(firstShownTab_));
      if (firstShownTab_ >= n) firstShownTab_ = old;
      else RepaintTabs();
    }
  } else {
    int first = FirstVisibleTab();
    if (firstShownTab_ > 0 && first >= 0 && !TabInView(first)) {
      int old = firstShownTab_;
      do --firstShownTab_;
      while (firstShownTab_ >= 0 && !TabInView(firstShownTab_));
      if (firstShownTab_ < 0) firstShownTab_ = old;
      else RepaintTabs();
    }
  }
  if (showCloseButtonOnActiveTab_ && tabIndex_ >= 0 && activeCloseButton_)
    activeCloseButton_->SetVisible(TabInView(tabIndex_));
  if (scroller_) scroller_->Invalidate();
  if (OnScrolledTabs) OnScrolledTabs(this);
}

void TRzCustomTabControl::MoveRowToFront(int Tab) {
  if (!multiLine_ || Tab < 0 || Tab >= tabs_->Count()) return;
  int m = 0;
  for (int i = 0; i < tabs_->Count(); ++i)
    if (tabs_->Items(i)->Visible) m = std::max(m, tabs_->Items(i)->Row);
  int s = tabs_->Items(Tab)->Row;
  std::vector<std::pair<int, int>> extent(static_cast<size_t>(m + 1), {0, 0});
  std::vector<bool> noted(static_cast<size_t>(m + 1), false);
  for (int i = 0; i < tabs_->Count(); ++i) {
    TRzTabData* t = tabs_->Items(i);
    if (!t->Visible || noted[static_cast<size_t>(t->Row)]) continue;
    noted[static_cast<size_t>(t->Row)] = true;
    extent[static_cast<size_t>(t->Row)] = {t->RawRect.Top, t->RawRect.Bottom};
  }
  for (int i = 0; i < tabs_->Count(); ++i) {
    TRzTabData* t = tabs_->Items(i);
    if (!t->Visible) continue;
    t->Row = (m - s + 1 + t->Row) % (m + 1);
    t->RawRect.Top = extent[static_cast<size_t>(t->Row)].first;
    t->RawRect.Bottom = extent[static_cast<size_t>(t->Row)].second;
  }
}
