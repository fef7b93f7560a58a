#include "grid/base/toolctrls.h"
#include "platform/win/winuser.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/data/db.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/themes.h"

#include <algorithm>
#include <cmath>

const char* const SFieldNotFoundEh = "Field '%s' not found";

namespace {

int Channel(TColor c, int shift) { return (c >> shift) & 0xFF; }

// Nearest integer with ties to the even neighbour, clamped to a colour channel.
int RoundChannel(double v) { return std::clamp(static_cast<int>(std::nearbyint(v)), 0, 255); }

TColor Interpolate(TColor a, TColor b, double num, double den) {
  int r = RoundChannel(Channel(a, 0) - (Channel(a, 0) - Channel(b, 0)) * num / den);
  int g = RoundChannel(Channel(a, 8) - (Channel(a, 8) - Channel(b, 8)) * num / den);
  int bl = RoundChannel(Channel(a, 16) - (Channel(a, 16) - Channel(b, 16)) * num / den);
  return r | (g << 8) | (bl << 16);
}

// The next left-button press or double click queued for W, if any.
bool PeekLeftPress(HWND w, MSG& msg) {
  if (!PeekMessageA(&msg, w, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE)) return false;
  return msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK;
}

}  // namespace

bool ThemesActive() { return ThemesEnabled(); }

TShiftState KeyboardShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  return s;
}

bool IsNumericFieldType(TFieldType FieldType) {
  switch (FieldType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return true;
    default: return false;
  }
}

bool WithinDoubleClick(TPoint OldPt, TPoint NewPt, DWORD ElapsedMs) {
  return ElapsedMs <= GetDoubleClickTime() && std::abs(NewPt.X - OldPt.X) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
         std::abs(NewPt.Y - OldPt.Y) <= GetSystemMetrics(SM_CYDOUBLECLK);
}

bool PendingClickInsideControl(TControl* Ctl) {
  auto* win = dynamic_cast<TWinControl*>(Ctl);
  TWinControl* w = win ? win : Ctl->Parent();
  if (!w || !w->HandleAllocated()) return false;
  MSG msg;
  if (!PeekLeftPress(w->Handle(), msg)) return false;
  TPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
  if (Ctl != w) {
    if (w->ControlAtPos(pt, true, false) != Ctl) return false;
    pt = TPoint(pt.X - Ctl->Left(), pt.Y - Ctl->Top());
  }
  if (!PtInRect(Ctl->ClientRect(), pt)) return false;
  PeekMessageA(&msg, w->Handle(), msg.message, msg.message, PM_REMOVE);
  return true;
}

bool TakePendingClickOnControl(TControl* Ctl) {
  TWinControl* w = Ctl->Parent();
  if (!w || !w->HandleAllocated()) return false;
  MSG msg;
  if (!PeekLeftPress(w->Handle(), msg)) return false;
  TPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
  if (w->ControlAtPos(pt, true, false) != Ctl) return false;
  PeekMessageA(&msg, w->Handle(), msg.message, msg.message, PM_REMOVE);
  return true;
}

TColor BlendColors(TColor Color1, TColor Color2, int Percent) {
  TColor a = ColorToRGB(Color1), b = ColorToRGB(Color2);
  auto ch = [&](int s) { return RoundChannel(Channel(a, s) + Percent * (Channel(b, s) - Channel(a, s)) / 100.0); };
  return ch(0) | (ch(8) << 8) | (ch(16) << 16);
}

void DrawGradientSegments(TCanvas* Canvas, TPoint Origin, const std::vector<std::pair<TPoint, TPoint>>& Segments,
                          TColor ColorA, TColor ColorB) {
  if (Segments.empty()) return;
  int n = static_cast<int>(Segments.size()) - 1;
  int d = n == 0 ? 1 : n;
  TColor a = ColorToRGB(ColorA), b = ColorToRGB(ColorB);
  for (int i = 0; i <= n; ++i) {
    Canvas->Pen()->SetColor(Interpolate(a, b, i, d));
    const auto& s = Segments[static_cast<size_t>(i)];
    Canvas->MoveTo(Origin.X + s.first.X, Origin.Y + s.first.Y);
    Canvas->LineTo(Origin.X + s.second.X, Origin.Y + s.second.Y);
  }
}

void PaintVerticalGradient(TCanvas* Canvas, const TRect& R, TColor TopColor, TColor BottomColor) {
  int h = R.Height();
  if (h <= 1) return;
  TColor a = ColorToRGB(TopColor), b = ColorToRGB(BottomColor);
  for (int y = 0; y < h; ++y) {
    Canvas->Pen()->SetColor(Interpolate(a, b, y, h - 1));
    int yy = R.Top + y;
    Canvas->MoveTo(R.Left, yy);
    if (R.Width() <= 1) Canvas->LineTo(R.Left, yy + 1);
    else Canvas->LineTo(R.Right, yy);
  }
}

COLORREF ImageListColor(TColor Color) {
  if (Color == clNone) return CLR_NONE;
  if (Color == clDefault) return CLR_DEFAULT;
  return static_cast<COLORREF>(ColorToRGB(Color));
}

void PaintImageInRect(HDC DC, const TRect& R, TCustomImageList* Images, bool Selected, int ImageIndex) {
  if (!Images || !Images->HandleAllocated()) return;
  int x = (R.Left + R.Right - Images->Width()) / 2;
  int y = (R.Top + R.Bottom - Images->Height()) / 2;
  UINT style = Images->ImageType() == itMask ? ILD_MASK : ILD_NORMAL;
  if (Selected) style |= ILD_BLEND50;
  COLORREF fg = Selected ? ImageListColor(clHighlight) : ImageListColor(Images->BlendColor());
  bool inside = x >= R.Left && y >= R.Top && x + Images->Width() <= R.Right && y + Images->Height() <= R.Bottom;
  HRGN saved = nullptr;
  bool hadClip = false;
  if (!inside) {
    saved = CreateRectRgn(0, 0, 0, 0);
    hadClip = GetClipRgn(DC, saved) == 1;
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  }
  ImageList_DrawEx(Images->Handle(), ImageIndex, DC, x, y, 0, 0, ImageListColor(Images->BkColor()), fg, style);
  if (!inside) {
    SelectClipRgn(DC, hadClip ? saved : nullptr);
    DeleteObject(saved);
  }
}

void DrawDottedLine(TCanvas* Canvas, TPoint Start, int Length, bool Parity, bool Horizontal) {
  int x = Start.X, y = Start.Y, len = Length;
  bool odd = ((x + y) & 1) != 0;
  if (Parity != odd) {
    if (Horizontal) ++x;
    else ++y;
    --len;
  }
  if (len <= 0) return;
  int w = std::max(1, Canvas->Pen()->Width());
  int n = len / (2 * w) + (len % 2);
  if (n <= 0) return;
  std::vector<POINT> pts;
  pts.reserve(static_cast<size_t>(n) * 2);
  for (int k = 0; k < n; ++k) {
    int px = Horizontal ? x + 2 * w * k : x, py = Horizontal ? y : y + 2 * w * k;
    pts.push_back(POINT(px, py));
    pts.push_back(Horizontal ? POINT(px + 1, py) : POINT(px, py + 1));
  }
  std::vector<DWORD> counts(static_cast<size_t>(n), 2);
  PolyPolyline(Canvas->Handle(), pts.data(), counts.data(), static_cast<DWORD>(n));
}

void DrawTreeNodeElement(TCanvas* Canvas, const TRect& R, int Kind, bool DotParity, double ScaleX, double ScaleY,
                         bool ShiftedBox) {
  int cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
  int fx4 = static_cast<int>(4 * ScaleX), fy4 = static_cast<int>(4 * ScaleY);
  TRect b(cx - fx4, cy - fy4, cx + fx4 + 1, cy + fy4 + 1);
  if (Kind >= 8) {
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(clBtnShadow);
    switch (Kind) {
      case 8:
        DrawDottedLine(Canvas, TPoint(cx, R.Top), R.Height(), DotParity, false);
        DrawDottedLine(Canvas, TPoint(cx, cy), R.Right - cx, false, true);
        break;
      case 9:
        DrawDottedLine(Canvas, TPoint(cx, R.Top), cy - R.Top, DotParity, false);
        DrawDottedLine(Canvas, TPoint(cx, cy), R.Right - cx, false, true);
        break;
      case 10:
        DrawDottedLine(Canvas, TPoint(cx, cy), R.Bottom - cy, DotParity, false);
        DrawDottedLine(Canvas, TPoint(cx, cy), R.Right - cx, false, true);
        break;
      default: DrawDottedLine(Canvas, TPoint(cx, R.Top), R.Height(), DotParity, false); break;
    }
    return;
  }
  TColor oldBrush = Canvas->Brush()->Color();
  Canvas->Brush()->SetColor(clWindow);
  Canvas->Pen()->SetColor(clBtnShadow);
  Canvas->Pen()->SetStyle(psSolid);
  TRect box = b;
  if (ShiftedBox) OffsetRect(box, -1, 0);
  Canvas->Rectangle(box);
  Canvas->Pen()->SetColor(clWindowText);
  bool themed = false;
  if (ThemesActive()) {
    // The tree-view glyph of the style, opened or closed.
    if (HTHEME t = OpenThemeData(nullptr, u"TREEVIEW")) {
      RECT rb = b;
      themed = SUCCEEDED(
          DrawThemeBackground(t, Canvas->Handle(), TVP_GLYPH, Kind < 4 ? GLPS_OPENED : GLPS_CLOSED, &rb, nullptr));
      CloseThemeData(t);
    }
  }
  if (!themed) {
    // The classic box carries a minus, and a plus when collapsed.
    int fx2 = static_cast<int>(2 * ScaleX), fy2 = static_cast<int>(2 * ScaleY);
    Canvas->MoveTo(b.Left + fx2, cy);
    Canvas->LineTo(b.Right - fx2, cy);
    if (Kind >= 4) {
      Canvas->MoveTo(cx, b.Top + fy2);
      Canvas->LineTo(cx, b.Bottom - fy2);
    }
  }
  Canvas->Pen()->SetColor(clBtnShadow);
  int fx = static_cast<int>(ScaleX), fy = static_cast<int>(ScaleY);
  int m = Kind % 4;
  if (Kind != 3 && Kind != 7) DrawDottedLine(Canvas, TPoint(b.Right + fx, cy), R.Right - b.Right, false, true);
  if (m == 0 || m == 1) DrawDottedLine(Canvas, TPoint(cx, R.Top), b.Top - R.Top, DotParity, false);
  if (m == 0 || m == 2) DrawDottedLine(Canvas, TPoint(cx, b.Bottom + fy), R.Bottom - b.Bottom, DotParity, false);
  Canvas->Brush()->SetColor(oldBrush);
}

// ---------------------------------------------------------------------------------
// Variants

namespace {

bool SameArrayShape(const Variant& a, const Variant& b) {
  return VarArrayDimCount(a) == VarArrayDimCount(b) && VarArrayLowBound(a, 1) == VarArrayLowBound(b, 1) &&
         VarArrayHighBound(a, 1) == VarArrayHighBound(b, 1);
}

TVariantRelationship CompareVariantScalars(const Variant& a, const Variant& b) {
  if (a.IsNull() && b.IsNull()) return vrEqual;
  if (a.IsNull()) return vrLessThan;
  if (b.IsNull()) return vrGreaterThan;
  return VarCompareValue(a, b);
}

}  // namespace

bool VariantValuesEqual(const Variant& V1, const Variant& V2) {
  try {
    if (V1.IsArray() != V2.IsArray()) return false;
    if (V1.IsArray()) {
      if (!SameArrayShape(V1, V2)) return false;
      int lo = VarArrayLowBound(V1, 1), hi = VarArrayHighBound(V1, 1);
      if (hi < lo) return false;
      for (int i = lo; i <= hi; ++i)
        if (!(V1[i] == V2[i])) return false;
      return true;
    }
    if (V1.IsEmpty() != V2.IsEmpty()) return false;
    return V1 == V2;
  } catch (...) {
    return false;
  }
}

TVariantRelationship CompareVariantValues(const Variant& V1, const Variant& V2) {
  if (V1.IsArray() != V2.IsArray()) return vrNotEqual;
  if (V1.IsArray()) {
    if (!SameArrayShape(V1, V2)) return vrNotEqual;
    int lo = VarArrayLowBound(V1, 1), hi = VarArrayHighBound(V1, 1);
    if (hi < lo) return vrNotEqual;
    for (int i = lo; i <= hi; ++i) {
      TVariantRelationship r = CompareVariantScalars(V1[i], V2[i]);
      if (r != vrEqual) return r;
    }
    return vrEqual;
  }
  return CompareVariantScalars(V1, V2);
}

// ---------------------------------------------------------------------------------
// Field lists

void CollectFieldsByNames(TList* List, TDataSet* DataSet, TComponent* Component, const AnsiString& FieldNames) {
  int pos = 1;
  while (pos <= static_cast<int>(FieldNames.size())) {
    AnsiString name = ExtractFieldName(FieldNames, pos);
    TField* f = DataSet->FindField(name);
    if (!f) DatabaseErrorFmt(SFieldNotFoundEh, {name}, Component);
    if (List) List->Add(f);
  }
}

void DataSetFieldsToArray(TDataSet* DataSet, TComponent* Component, const AnsiString& FieldNames,
                          TFieldsArrEh& Fields) {
  auto list = MakeOwned<TList>();
  CollectFieldsByNames(list.get(), DataSet, Component, FieldNames);
  Fields.clear();
  for (int i = 0; i < list->Count(); ++i) Fields.push_back(static_cast<TField*>(list->Items(i)));
}

void WriteFieldValuesFromVariant(TDataSet* DataSet, const AnsiString& FieldNames, const Variant& Value) {
  if (Value.IsNull()) {
    for (TField* f : DataSet->GetFieldList(FieldNames)) f->Clear();
    return;
  }
  DataSet->SetFieldValues(FieldNames, Value);
}
