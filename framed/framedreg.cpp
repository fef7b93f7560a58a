// Start-up of the framed-control library.
#include "framed/framed.h"

#include "framed/rzbckgnd.h"
#include "framed/rzbutton.h"
#include "framed/rzcmbobx.h"
#include "framed/rzedit.h"
#include "framed/rzlabel.h"
#include "framed/rzlstbox.h"
#include "framed/rzpanel.h"
#include "framed/rzradchk.h"
#include "framed/rzradgrp.h"
#include "framed/rzshell.h"
#include "framed/rztabs.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"

#include <array>
#include <vector>

namespace {

// The glyphs of the standard kinds: a normal and a disabled 16 x 16 image side by side,
// kept as 8-bit bitmap resources of the program. Olive (the bottom-left pixel) is
// transparent.
void DrawKindImage(TCanvas* c, TBitBtnKind kind, int x0, TColor ink) {
  auto pen = [&](int w) {
    c->Pen()->SetColor(ink);
    c->Pen()->SetWidth(w);
    c->Pen()->SetStyle(psSolid);
  };
  auto line = [&](int x1, int y1, int x2, int y2) {
    c->MoveTo(x0 + x1, y1);
    c->LineTo(x0 + x2, y2);
  };
  switch (kind) {
    case bkOK:
    case bkYes:
    case bkAll:
      pen(2);
      line(3, 8, 6, 11);
      line(6, 11, 12, 4);
      if (kind == bkAll) line(8, 11, 14, 4);
      break;
    case bkCancel:
    case bkNo:
    case bkAbort:
    case bkClose:
      pen(2);
      line(4, 4, 12, 12);
      line(12, 4, 4, 12);
      break;
    case bkHelp:
      c->Font()->SetColor(ink);
      c->Brush()->SetStyle(bsClear);
      c->TextOut(x0 + 5, 1, "?");
      c->Brush()->SetStyle(bsSolid);
      break;
    case bkRetry:
      pen(2);
      line(4, 5, 11, 5);
      line(11, 5, 11, 11);
      line(11, 11, 5, 11);
      line(6, 3, 4, 5);
      break;
    case bkIgnore:
      pen(2);
      line(8, 3, 8, 10);
      line(8, 12, 8, 13);
      break;
    default: break;
  }
}

std::array<std::vector<uint8_t>, 11> g_glyphData;

// The glyph of a standard kind as a bitmap resource's bytes.
std::pair<const unsigned char*, size_t> MakeKindGlyph(TBitBtnKind Kind, TColor Ink) {
  auto bmp = MakeOwned<TBitmap>();
  bmp->SetSize(32, 16);
  TCanvas* c = bmp->Canvas();
  c->Brush()->SetColor(clOlive);
  c->FillRect(TRect(0, 0, 32, 16));
  DrawKindImage(c, Kind, 0, Ink);
  DrawKindImage(c, Kind, 16, clGray);
  bmp->SetPixelFormat(pf8bit);
  auto s = MakeOwned<TMemoryStream>();
  bmp->SaveToStream(s.get());
  auto* p = static_cast<const uint8_t*>(s->Memory());
  std::vector<uint8_t>& data = g_glyphData[static_cast<size_t>(Kind)];
  data.assign(p, p + s->Size());
  return {data.data(), data.size()};
}

// Drawn when first looked for: the help glyph's text would have the start wait for the
// fonts, and most starts show no button of a standard kind.
void RegisterKindGlyphs() {
  static const char* const kNames[] = {"",
                                       "RZCOMMON_OK",
                                       "RZCOMMON_CANCEL",
                                       "RZCOMMON_HELP",
                                       "RZCOMMON_YES",
                                       "RZCOMMON_NO",
                                       "RZCOMMON_CLOSE",
                                       "RZCOMMON_ABORT",
                                       "RZCOMMON_RETRY",
                                       "RZCOMMON_IGNORE",
                                       "RZCOMMON_ALL"};
  static const TColor kInk[] = {clBlack,  clGreen,  clMaroon, clNavy, clGreen, clMaroon,
                                clMaroon, clMaroon, clNavy,   clNavy, clGreen};
  // A glyph the program ships of its own stays.
  for (int k = bkOK; k <= bkAll; ++k)
    RegisterResourceMaker("BITMAP", kNames[k], [k] { return MakeKindGlyph(static_cast<TBitBtnKind>(k), kInk[k]); });
}

}  // namespace

void RegisterFramedClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RzCommonStartUp();
  RzShellStartUp();
  RegisterKindGlyphs();
  RegisterClasses({TRzCheckBox::StaticClass(), TRzRadioButton::StaticClass(), TRzPanel::StaticClass(),
                   TRzGroupBox::StaticClass(), TRzRadioGroup::StaticClass(), TRzLabel::StaticClass(),
                   TRzURLLabel::StaticClass(), TRzSeparator::StaticClass()});
  RegisterClasses({TRzFrameController::StaticClass(), TRzRegIniFile::StaticClass(), TRzEdit::StaticClass(),
                   TRzComboBox::StaticClass(), TRzListBox::StaticClass(), TRzButton::StaticClass(),
                   TRzBitBtn::StaticClass()});
  RegisterClasses({TRzPageControl::StaticClass(), TRzTabSheet::StaticClass()});
}

void FinishFramedUnits() { RzShellExit(); }
