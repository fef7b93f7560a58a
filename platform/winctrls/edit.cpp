// The "Edit" class: single-line and multi-line text boxes over code page 936 text. Byte
// positions never fall inside a double-byte character nor between CR and LF.
#include "platform/winctrls/ctlcommon.h"

#include "platform/win/imm.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace winctrls {

namespace {

// In bytes, and it bounds what ReplaceSel lets in. SetText does not consult it, so WM_SETTEXT can
// store a longer text; ReplaceSel then finds no room until enough has been deleted.
constexpr size_t kDefaultLimit = 30000;
constexpr size_t kMaxLimit = 0x7FFFFFFE;

// Offsets into the text. For "ab\r\ncd" the lines are {0, 2, 4} and {4, 2, 6}: len leaves the
// break out and next steps over it. At a soft wrap there is no break to skip, so next equals start
// + len.
struct TLine {
  size_t start = 0;
  size_t len = 0;   // without the line break
  size_t next = 0;  // where the next line starts
};

// Tells SaveUndo whether an edit continues the run before it. ugNone never joins a run, so setting
// it makes the next edit take a fresh snapshot.
enum TUndoGroup { ugNone, ugInsert, ugDelete };

struct TEdit : TCtlState {
  std::string text;
  // The anchor is the end of the selection that stays put and the caret the end that moves, so
  // either may be the larger; equal values mean no selection. Use SelStart and SelEnd where order
  // matters.
  size_t anchor = 0, caret = 0;
  size_t limit = kDefaultLimit;
  HFONT font = nullptr;
  TFontMetrics fm;
  int leftMargin = 0, rightMargin = 0;
  // Where the text is laid out, in client coordinates. In a single-line edit it is exactly one
  // line high.
  RECT fmt;
  // Set while a rectangle from EM_SETRECT or EM_SETRECTNP is in force; size, font and margin
  // changes then leave fmt alone.
  bool userRect = false;
  int xOffset = 0;
  int firstLine = 0;
  // Derived from text, font, style and the width of fmt, so a change to any of these needs a
  // Relayout before positions are looked up. LayoutText returns at least one line even for empty
  // text, which lets callers index it without a check.
  std::vector<TLine> lines;
  char passwordChar = 0;
  bool modified = false;
  bool canUndo = false;
  // A copy of the whole text, one level deep. Undo swaps it with the current text, so a second
  // undo brings the change back.
  std::string undoText;
  size_t undoAnchor = 0, undoCaret = 0;
  TUndoGroup group = ugNone;
  // The lead byte of a double-byte character whose trail byte has not arrived yet, or -1 when none
  // is waiting.
  int pendingLead = -1;
  bool focused = false;
  bool tracking = false;
  bool wordTracking = false;
  // The word that was double-clicked; it stays selected whichever way the drag then goes.
  size_t wordStart = 0, wordEnd = 0;
  int desiredX = -1;  // kept by Up/Down across short lines
  std::string cue;
  bool cueWhenFocused = false;
  std::vector<int> tabStops;  // dialog units; empty = every 32
  // Set in WM_CREATE when the parent is a combo box in the middle of creating this edit. That
  // combo is then offered keys first, told of focus changes and sent the wheel.
  HWND combo = nullptr;
  // Wheel movement that has not yet added up to a whole notch.
  int wheelRest = 0;
  DWORD bars = 0;         // WS_VSCROLL/WS_HSCROLL as created: the style loses a bar while it is hidden
  std::string comp;       // what the input method is composing
  size_t compCursor = 0;  // bytes into comp
};

DWORD Style(TEdit* d) { return static_cast<DWORD>(GetWindowLongPtrA(d->hwnd, GWL_STYLE)); }
bool Multi(TEdit* d) { return (Style(d) & ES_MULTILINE) != 0; }
bool ReadOnly(TEdit* d) { return (Style(d) & ES_READONLY) != 0; }
bool Wraps(TEdit* d) {
  // The bars recorded at creation are added in because a hidden horizontal bar is gone from the
  // style; going by the style alone would switch the text to wrapping whenever that bar hides.
  DWORD s = Style(d) | d->bars;
  return (s & ES_MULTILINE) && !(s & (ES_AUTOHSCROLL | WS_HSCROLL));
}
// Both the style and a non-zero character are needed: a box with ES_PASSWORD but no character
// shows its text plainly.
bool Password(TEdit* d) { return !Multi(d) && d->passwordChar && (Style(d) & ES_PASSWORD); }
size_t SelStart(TEdit* d) { return std::min(d->anchor, d->caret); }
size_t SelEnd(TEdit* d) { return std::max(d->anchor, d->caret); }
int LineHeight(TEdit* d) { return d->fm.height; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A position that may sit inside a character or between CR and LF, made valid.
size_t Snap(TEdit* d, size_t pos) {
  const std::string& t = d->text;
  // The clamp comes first so that the lookups below stay inside the text, whatever index a message
  // carried.
  pos = std::min(pos, t.size());
  pos = CharStart(t, pos);
  // Between CR and LF the position moves back before the CR: in "a\r\nb", 2 becomes 1.
  if (pos > 0 && pos < t.size() && t[pos - 1] == '\r' && t[pos] == '\n') --pos;
  return pos;
}

// One step forward for the caret, with CR LF counted as a single character: in "a\r\nb" it goes
// from 1 to 3, and PrevPos goes from 3 back to 1.
size_t NextPos(TEdit* d, size_t pos) {
  const std::string& t = d->text;
  if (pos >= t.size()) return t.size();
  if (t[pos] == '\r' && pos + 1 < t.size() && t[pos + 1] == '\n') return pos + 2;
  return NextCharPos(t, pos);
}

size_t PrevPos(TEdit* d, size_t pos) {
  const std::string& t = d->text;
  if (pos == 0) return 0;
  if (pos >= 2 && t[pos - 2] == '\r' && t[pos - 1] == '\n') return pos - 2;
  return PrevCharPos(t, pos);
}

// ---------------------------------------------------------------------------------
// Measuring

int TabWidth(TEdit* d, int x) {
  int unit = std::max(1, d->fm.aveWidth);
  // Two or more stops are tried in the order given, so they need to ascend for the first match to
  // be the nearest. Beyond the last one the default spacing of 32 units takes over. A single stop
  // is instead repeated as an interval.
  if (d->tabStops.size() > 1) {
    for (int stop : d->tabStops) {
      int px = stop * unit / 4;
      if (px > x) return px;
    }
  }
  int every = (d->tabStops.size() == 1 ? d->tabStops[0] : 32) * unit / 4;
  // A zero or negative interval would divide by zero or step backwards below.
  if (every <= 0) every = 8 * unit;
  return (x / every + 1) * every;
}

// x of every byte offset 0..len of a run of text as drawn (tabs expanded in multi-line
// edits, password characters in password edits); offsets inside a character get the
// character's start.
std::vector<int> Positions(TEdit* d, HDC dc, const char* p, size_t len) {
  // The extra last entry is the width of the whole run, which callers read with back(); an empty
  // run yields the single entry 0.
  std::vector<int> xs(len + 1, 0);
  if (!len) return xs;
  // Each character takes the width of one mask, whatever its byte count. With an 8 pixel mask, a
  // double-byte character followed by a single-byte one gives 0, 0, 8, 16.
  if (Password(d)) {
    SIZE sz{};
    GetTextExtentPoint32A(dc, &d->passwordChar, 1, &sz);
    int x = 0;
    size_t i = 0;
    while (i < len) {
      size_t n = CharLen(p, i, len);
      for (size_t k = 0; k < n; ++k) xs[i + k] = x;
      x += sz.cx;
      i += n;
    }
    xs[len] = x;
    return xs;
  }
  bool tabs = Multi(d);
  size_t i = 0;
  int x = 0;
  std::vector<int> dx;
  while (i < len) {
    if (tabs && p[i] == '\t') {
      xs[i] = x;
      x = TabWidth(d, x);
      ++i;
      continue;
    }
    // Everything up to the next tab is measured in one call, then shifted by the x reached so far.
    size_t j = i;
    while (j < len && !(tabs && p[j] == '\t')) ++j;
    size_t n = j - i;
    dx.assign(n, 0);
    int fit = 0;
    SIZE sz{};
    GetTextExtentExPointA(dc, p + i, static_cast<int>(n), 0x7FFFFFFF, &fit, dx.data(), &sz);
    size_t k = 0;
    while (k < n) {
      size_t cn = CharLen(p + i, k, n);
      // dx holds running totals, the right edge of each byte, so a character starts where the byte
      // before it ended.
      int start = k == 0 ? 0 : dx[k - 1];
      for (size_t c = 0; c < cn; ++c) xs[i + k + c] = x + start;
      k += cn;
    }
    x += n ? dx[n - 1] : 0;
    i = j;
  }
  xs[len] = x;
  return xs;
}

// Works on the text passed in rather than d->text, so FitsBox can try a candidate before it is
// accepted. Each piece between line feeds becomes one line, or several when the edit wraps.
std::vector<TLine> LayoutText(TEdit* d, const std::string& t) {
  std::vector<TLine> out;
  if (!Multi(d)) {
    out.push_back(TLine{0, t.size(), t.size()});
    return out;
  }
  bool wrap = Wraps(d);
  int width = std::max(1, d->fmt.Width());
  TMeasureDC m(d->hwnd, d->font);
  size_t pos = 0;
  for (;;) {
    // A byte search is enough here: trail bytes in code page 936 start at 0x40, so a line feed
    // value is never half of a character. A CR is dropped from the line only when it stands right
    // before the LF.
    size_t nl = t.find('\n', pos);
    size_t end = nl == std::string::npos ? t.size() : nl;
    size_t hardNext = nl == std::string::npos ? t.size() : nl + 1;
    if (end > pos && t[end - 1] == '\r') --end;
    if (!wrap || end == pos) {
      out.push_back(TLine{pos, end - pos, hardNext});
    } else {
      // The piece is measured once as a whole; each wrapped line subtracts the x of its own start,
      // x0.
      std::vector<int> xs = Positions(d, m.dc(), t.data() + pos, end - pos);
      size_t ls = pos;
      for (;;) {
        int x0 = xs[ls - pos];
        size_t b = ls;
        while (b < end) {
          size_t nb = NextCharPos(t, b);
          // Compares the right edge of the character at b, so b ends on the first character that
          // does not fit.
          if (xs[nb - pos] - x0 > width) break;
          b = nb;
        }
        // Without this a box narrower than the character would leave ls where it is and the loop
        // would never end.
        if (b == ls) b = NextCharPos(t, ls);  // at least one character per line
        if (b >= end) {
          out.push_back(TLine{ls, end - ls, hardNext});
          break;
        }
        size_t brk = b;
        if (IsBlank(t[b])) {
          // blanks hang past the edge
          while (brk < end && IsBlank(t[brk])) ++brk;
        } else {
          // the last break after a blank or beside a double-byte character
          size_t best = 0;
          // Looks for the last place before b where the line may break. With 10 pixel characters
          // and a width of 40, "ab cd" gives b = 4; the blank at 2 sets best to 3, so the lines
          // are "ab " and "cd".
          for (size_t q = ls; q < b;) {
            size_t nq = NextCharPos(t, q);
            bool dbcs = nq - q == 2;
            // A double-byte character allows a break on both of its sides; the one before it
            // counts only if something already stands on the line.
            if (dbcs && q > ls) best = q;
            if (dbcs || IsBlank(t[q])) best = nq;
            q = nq;
          }
          // If the character that did not fit is itself double-byte, the line may end right before
          // it, which beats the breaks found earlier.
          if (CharLen(t.data(), b, end) == 2) best = b;
          // With no break found, as in a word longer than the line, brk stays at b and the word is
          // split where the width ends.
          if (best > ls) brk = best;
        }
        // Only blanks were left, so they stay on this line instead of starting an empty one.
        if (brk >= end) {
          out.push_back(TLine{ls, end - ls, hardNext});
          break;
        }
        out.push_back(TLine{ls, brk - ls, brk});
        ls = brk;
      }
    }
    // A text that ends in a line feed goes round once more with pos at its end, which adds the
    // empty last line the caret can stand on.
    if (nl == std::string::npos) break;
    pos = hardNext;
  }
  return out;
}

// ---------------------------------------------------------------------------------
// Geometry

void DefaultRect(TEdit* d) {
  RECT rc;
  GetClientRect(d->hwnd, &rc);
  RECT r = rc;
  r.Left += d->leftMargin;
  // Margins wider than the client area give an empty rectangle, not one with its sides crossed.
  r.Right = std::max(r.Left, r.Right - d->rightMargin);
  if (!Multi(d)) {
    int lh = LineHeight(d);
    // One pixel of space above the text if the client area is taller than a line; otherwise the
    // text starts at the very top.
    r.Top = rc.Height() > lh ? 1 : 0;
    r.Bottom = r.Top + lh;
  }
  d->fmt = r;
}

void Relayout(TEdit* d) { d->lines = LayoutText(d, d->text); }

size_t LineOf(TEdit* d, size_t pos) {
  auto it =
      std::upper_bound(d->lines.begin(), d->lines.end(), pos, [](size_t p, const TLine& l) { return p < l.start; });
  return it == d->lines.begin() ? 0 : static_cast<size_t>(it - d->lines.begin()) - 1;
}

// Counts only lines that fit whole, and never less than one, so a page step always moves and the
// scroll bar page is never zero.
int VisibleLines(TEdit* d) { return std::max(1, d->fmt.Height() / LineHeight(d)); }

std::vector<int> LineXs(TEdit* d, HDC dc, size_t line) {
  const TLine& l = d->lines[line];
  return Positions(d, dc, d->text.data() + l.start, l.len);
}

// Client x of a line's start; the line is `width` pixels wide.
int LineLeft(TEdit* d, int width) {
  int avail = d->fmt.Width();
  int shift = 0;
  // Centre and right alignment apply only while the line is narrower than the box; a wider one
  // starts at the left edge and is reached by xOffset.
  if (width < avail) {
    DWORD align = Style(d) & (ES_CENTER | ES_RIGHT);
    if (align == ES_CENTER) shift = (avail - width) / 2;
    else if (align == ES_RIGHT) shift = avail - width;
  }
  return d->fmt.Left - d->xOffset + shift;
}

int LineTop(TEdit* d, size_t line) {
  if (!Multi(d)) return d->fmt.Top;
  return d->fmt.Top + (static_cast<int>(line) - d->firstLine) * LineHeight(d);
}

POINT PosFromChar(TEdit* d, size_t pos) {
  TMeasureDC m(d->hwnd, d->font);
  size_t li = LineOf(d, pos);
  const TLine& l = d->lines[li];
  std::vector<int> xs = LineXs(d, m.dc(), li);
  // A position inside the line break counts as the end of the line, since xs covers only the
  // line's own bytes.
  size_t off = std::min(pos - std::min(pos, l.start), l.len);
  return POINT{LineLeft(d, xs.back()) + xs[off], LineTop(d, li)};
}

// Rounds down for negative a, where plain division rounds towards zero; b must be positive. With a
// line height of 16, y = -1 gives -1 and not 0, so a point just above the rectangle picks the line
// above, which is how dragging upwards scrolls.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The position nearest to pt, or (nearest = false) the start of the character under it.
size_t CharFromPoint(TEdit* d, POINT pt, bool nearest = true) {
  long li = 0;
  if (Multi(d)) {
    li = d->firstLine + FloorDiv(pt.Y - d->fmt.Top, LineHeight(d));
    // Points above the first or below the last line fall on that line.
    li = std::clamp<long>(li, 0, static_cast<long>(d->lines.size()) - 1);
  }
  const TLine& l = d->lines[static_cast<size_t>(li)];
  TMeasureDC m(d->hwnd, d->font);
  std::vector<int> xs = LineXs(d, m.dc(), static_cast<size_t>(li));
  int x = pt.X - LineLeft(d, xs.back());
  size_t b = 0;
  while (b < l.len) {
    size_t nb = std::min(NextCharPos(d->text, l.start + b) - l.start, l.len);
    // Nearest compares with the middle of the character: for one spanning 10 to 18, x = 13 gives
    // the position before it and 14 the one after. Otherwise the right edge decides, so the whole
    // width belongs to the character.
    int limit = nearest ? (xs[b] + xs[nb]) / 2 : xs[nb];
    if (x < limit) break;
    b = nb;
  }
  return l.start + b;
}

// Measures every line anew, so its cost grows with the text.
int MaxLineWidth(TEdit* d) {
  TMeasureDC m(d->hwnd, d->font);
  int w = 0;
  for (size_t i = 0; i < d->lines.size(); ++i) w = std::max(w, LineXs(d, m.dc(), i).back());
  return w;
}

// While the input method composes, the box shows the composition in place of the
// selection, as the text will read once it is committed, with the caret at the
// composition's cursor; the text itself stays as it is until then.
class TCompositionView {
 public:
  // Changes the shared state itself, so every function called during the view's life works on the
  // shown text, selection and lines without knowing about it. Views must not be nested: a second
  // one would insert the composition again.
  explicit TCompositionView(TEdit* d) : d_(d), on_(!d->comp.empty()) {
    if (!on_) return;
    start_ = SelStart(d);
    saved_ = d->text;
    anchor_ = d->anchor;
    caret_ = d->caret;
    d->text = saved_.substr(0, start_) + d->comp + saved_.substr(SelEnd(d));
    d->anchor = d->caret = start_ + d->compCursor;
    // The lines hold offsets into the text, so they must be rebuilt with it, here and again in the
    // destructor.
    Relayout(d);
  }
  // Puts back text, selection and lines, but leaves firstLine and xOffset as they are;
  // ShowComposition relies on that to scroll through a view.
  ~TCompositionView() {
    if (!on_) return;
    d_->text.swap(saved_);
    d_->anchor = anchor_;
    d_->caret = caret_;
    Relayout(d_);
  }
  // A copy would run the restore a second time and swap the temporary text back in.
  TCompositionView(const TCompositionView&) = delete;
  TCompositionView& operator=(const TCompositionView&) = delete;
  // The composition's bytes in the text shown (empty when there is none).
  size_t Start() const { return start_; }
  size_t End() const { return on_ ? start_ + d_->comp.size() : start_; }

 private:
  TEdit* d_;
  bool on_;
  size_t start_ = 0, anchor_ = 0, caret_ = 0;
  std::string saved_;
};

// ---------------------------------------------------------------------------------
// Display state

void UpdateCaret(TEdit* d) {
  // The system caret belongs to whichever window has the focus, so moving it from an unfocused
  // edit would disturb another one.
  if (!d->focused) return;
  TCompositionView view(d);
  POINT p = PosFromChar(d, d->caret);
  SetCaretPos(p.X, p.Y);
}

void UpdateScrollBars(TEdit* d);

void ClampScroll(TEdit* d) {
  // The last page stays full: with 10 lines and 4 visible, the first line goes no further than 6.
  // xOffset gets only its lower bound here; its upper one is up to the callers.
  int maxFirst = std::max(0, static_cast<int>(d->lines.size()) - VisibleLines(d));
  d->firstLine = std::clamp(d->firstLine, 0, maxFirst);
  if (d->xOffset < 0) d->xOffset = 0;
}

// Moves the view only when the caret lies outside it, and then no further than needed vertically.
void ScrollToCaret(TEdit* d) {
  if (Multi(d)) {
    int li = static_cast<int>(LineOf(d, d->caret));
    int vis = VisibleLines(d);
    if (li < d->firstLine) d->firstLine = li;
    else if (li >= d->firstLine + vis) d->firstLine = li - vis + 1;
    ClampScroll(d);
  }
  bool hscroll = Multi(d) ? !Wraps(d) : (Style(d) & ES_AUTOHSCROLL) != 0;
  if (!hscroll) {
    d->xOffset = 0;
    return;
  }
  TMeasureDC m(d->hwnd, d->font);
  size_t li = LineOf(d, d->caret);
  std::vector<int> xs = LineXs(d, m.dc(), li);
  int cx = xs[std::min(d->caret - d->lines[li].start, d->lines[li].len)];
  int width = std::max(1, d->fmt.Width());
  // Horizontal steps go a quarter of the width further than needed, so the view does not move on
  // each key. With a width of 100, offset 0 and the caret at 250, the offset becomes 176 and the
  // caret shows at 74.
  if (cx < d->xOffset) d->xOffset = std::max(0, cx - width / 4);
  else if (cx >= d->xOffset + width) d->xOffset = cx - width + width / 4 + 1;
  // Once the text has become shorter, the offset is pulled back so that no more than one pixel,
  // the caret's, is left free after the end.
  if (!Multi(d)) d->xOffset = std::min(d->xOffset, std::max(0, xs.back() - width + 1));
}

void Redraw(TEdit* d) { InvalidateRect(d->hwnd, nullptr, TRUE); }

// After the text changed: layout, scrolling, caret, and the notifications.
void AfterChange(TEdit* d, bool notify) {
  // The layout comes first because every later step reads the lines. The notifications come last
  // because the parent's code may do anything to this control; a false result from the first one
  // skips the second.
  Relayout(d);
  ScrollToCaret(d);
  UpdateScrollBars(d);
  Redraw(d);
  UpdateCaret(d);
  if (notify && NotifyParent(d, EN_UPDATE)) NotifyParent(d, EN_CHANGE);
}

void AfterSelection(TEdit* d, bool scroll = true) {
  if (scroll) {
    int first = d->firstLine, off = d->xOffset;
    ScrollToCaret(d);
    // The text is unchanged here, so the bars need an update only if the view moved.
    if (first != d->firstLine || off != d->xOffset) UpdateScrollBars(d);
  }
  Redraw(d);
  UpdateCaret(d);
}

// Both bars shown where the text would fit once both went: each takes the room that
// makes the other needed, and deciding each on the room left keeps them both.
bool BarsHoldEachOther(TEdit* d) {
  // Reads the live style without d->bars, since the question is which bars show at this moment.
  const LONG_PTR st = GetWindowLongA(d->hwnd, GWL_STYLE);
  // The sums below assume that fmt grows when a bar goes away, which a rectangle set by the
  // program does not do.
  if ((st & (WS_VSCROLL | WS_HSCROLL)) != (WS_VSCROLL | WS_HSCROLL) || d->userRect) return false;
  const int lines = std::max(1, (d->fmt.Height() + GetSystemMetrics(SM_CYHSCROLL)) / LineHeight(d));
  return static_cast<int>(d->lines.size()) <= lines &&
         MaxLineWidth(d) < d->fmt.Width() + GetSystemMetrics(SM_CXVSCROLL);
}

void UpdateScrollBars(TEdit* d) {
  // Showing or hiding a bar resizes the client area, and the WM_SIZE handler calls this function
  // again; the counter makes that inner call return at once. It is shared by all edits on the
  // thread, so every way out must bring it back down.
  static thread_local int depth = 0;
  if (!Multi(d) || depth) return;
  DWORD st = Style(d) | d->bars;
  if (!(st & (WS_VSCROLL | WS_HSCROLL))) return;
  ++depth;
  if (BarsHoldEachOther(d)) {
    ShowScrollBar(d->hwnd, SB_BOTH, FALSE);
    // ShowScrollBar sends messages, and the control may have been destroyed in the course of them.
    if (d->dead) {
      --depth;
      return;
    }
    DefaultRect(d);
    Relayout(d);
    ClampScroll(d);
  }
  // showing or hiding a bar changes the client area, hence the layout: settle in two rounds
  for (int round = 0; round < 2; ++round) {
    RECT before;
    GetClientRect(d->hwnd, &before);
    if (st & WS_VSCROLL) {
      // The range end is inclusive: 10 lines with a page of 4 let the bar reach 9 - 4 + 1 = 6, the
      // same limit ClampScroll sets. A page that covers the whole range makes the system hide the
      // bar.
      SCROLLINFO si{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    0,
                    static_cast<int>(d->lines.size()) - 1,
                    static_cast<UINT>(VisibleLines(d)),
                    d->firstLine,
                    0};
      SetScrollInfo(d->hwnd, SB_VERT, &si, TRUE);
    }
    if (st & WS_HSCROLL) {
      // The range ends at the width itself, one pixel beyond the text, which leaves room for the
      // caret after the longest line.
      SCROLLINFO si{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    0,
                    MaxLineWidth(d),
                    static_cast<UINT>(std::max(1, d->fmt.Width())),
                    d->xOffset,
                    0};
      SetScrollInfo(d->hwnd, SB_HORZ, &si, TRUE);
    }
    if (d->dead) break;
    RECT after;
    GetClientRect(d->hwnd, &after);
    // An unchanged client area means the layout that set the bars still holds.
    if (after == before) break;
    if (!d->userRect) DefaultRect(d);
    Relayout(d);
    ClampScroll(d);
  }
  --depth;
}

void ScrollView(TEdit* d, int first, int xOffset) {
  int oldFirst = d->firstLine, oldOff = d->xOffset;
  d->firstLine = first;
  d->xOffset = Wraps(d) ? 0 : xOffset;
  ClampScroll(d);
  if (!Multi(d)) d->firstLine = 0;
  // Also covers a scroll that ClampScroll took back entirely, such as a line up at the top.
  if (oldFirst == d->firstLine && oldOff == d->xOffset) return;
  UpdateScrollBars(d);
  Redraw(d);
  UpdateCaret(d);
}

// ---------------------------------------------------------------------------------
// Painting

void DrawRun(TEdit* d, HDC dc, const TLine& l, const std::vector<int>& xs, int left, int top, size_t a, size_t b) {
  // Draws the bytes from a up to b, which must be character boundaries within the line; xs is
  // indexed from the start of the line.
  if (a >= b) return;
  if (Password(d)) {
    // One mask per character, not per byte, to match the widths that Positions gave.
    size_t count = 0;
    for (size_t i = a; i < b; i = NextCharPos(d->text, i)) ++count;
    std::string s(count, d->passwordChar);
    ExtTextOutA(dc, left + xs[a - l.start], top, 0, nullptr, s.data(), static_cast<UINT>(s.size()), nullptr);
    return;
  }
  bool tabs = Multi(d);
  size_t i = a;
  while (i < b) {
    // A tab draws nothing: its width is already in xs, and the background shows through.
    if (tabs && d->text[i] == '\t') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < b && !(tabs && d->text[j] == '\t')) ++j;
    ExtTextOutA(dc, left + xs[i - l.start], top, 0, nullptr, d->text.data() + i, static_cast<UINT>(j - i), nullptr);
    i = j;
  }
}

void Paint(TEdit* d, HDC dc) {
  // Held for the whole paint, so the cue stays away once something is composed, and no selection
  // is drawn while the composition stands in its place.
  TCompositionView view(d);
  HWND hwnd = d->hwnd;
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  // read-only and disabled edits colour themselves as statics do
  UINT ctl = (!enabled || ReadOnly(d)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HBRUSH br = GetControlBrush(hwnd, dc, ctl);
  FillRect(dc, &rc, br);
  // Read only after the brush was asked for, since whoever answers the colour message may set the
  // text colour in the device context.
  COLORREF fg = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  // Undoes font, colours and clipping at both exits; the device context may belong to the caller
  // in WM_PRINTCLIENT.
  int saved = SaveDC(dc);
  SelectObject(dc, ActualFont(d->font));
  RECT clip = d->fmt;
  if (!Multi(d)) {
    clip.Top = rc.Top;
    clip.Bottom = rc.Bottom;
  }
  IntersectClipRect(dc, clip.Left, clip.Top, clip.Right, clip.Bottom);
  SetBkMode(dc, TRANSPARENT);

  if (d->text.empty()) {
    if (!d->cue.empty() && !Multi(d) && (!d->focused || d->cueWhenFocused)) {
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      DWORD align = Style(d) & (ES_CENTER | ES_RIGHT);
      UINT f = DT_SINGLELINE | DT_NOPREFIX | (align == ES_CENTER ? DT_CENTER : align == ES_RIGHT ? DT_RIGHT : DT_LEFT);
      RECT r = d->fmt;
      DrawTextA(dc, d->cue.c_str(), static_cast<int>(d->cue.size()), &r, f);
    }
    RestoreDC(dc, saved);
    return;
  }

  size_t ss = SelStart(d), se = SelEnd(d);
  bool showSel = ss != se && enabled && (d->focused || (Style(d) & ES_NOHIDESEL));
  int lh = LineHeight(d);
  size_t first = Multi(d) ? static_cast<size_t>(d->firstLine) : 0;
  // One line more than fits whole, for the one cut off at the bottom edge.
  size_t last = Multi(d) ? std::min(d->lines.size(), first + VisibleLines(d) + 1) : 1;
  TMeasureDC m(hwnd, d->font);
  for (size_t li = first; li < last; ++li) {
    const TLine& l = d->lines[li];
    std::vector<int> xs = LineXs(d, m.dc(), li);
    int left = LineLeft(d, xs.back());
    int top = LineTop(d, li);
    SetTextColor(dc, fg);
    DrawRun(d, dc, l, xs, left, top, l.start, l.start + l.len);
    if (showSel) {
      // Cuts the selection down to this line: for a line from 4 to 6 and a selection from 2 to 5,
      // bytes 4 to 5 are marked. A line outside the selection gives a == b.
      size_t a = std::clamp(ss, l.start, l.start + l.len);
      size_t b = std::clamp(se, l.start, l.start + l.len);
      if (a < b) {
        RECT sr(left + xs[a - l.start], top, left + xs[b - l.start], top + lh);
        FillRect(dc, &sr, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        // The selected part is drawn a second time over the highlight, at the same x positions, so
        // selecting does not shift any glyph.
        DrawRun(d, dc, l, xs, left, top, a, b);
      }
    }
    // the composition is underlined, as desktop text boxes mark it
    size_t ca = std::clamp(view.Start(), l.start, l.start + l.len);
    size_t cb = std::clamp(view.End(), l.start, l.start + l.len);
    if (ca < cb) {
      HBRUSH ink = CreateSolidBrush(fg);
      RECT ul(left + xs[ca - l.start], top + lh - 1, left + xs[cb - l.start], top + lh);
      FillRect(dc, &ul, ink);
      DeleteObject(ink);
    }
  }
  RestoreDC(dc, saved);
}

// ---------------------------------------------------------------------------------
// Editing

void SaveUndo(TEdit* d, TUndoGroup g) {
  // Must be called before the text changes. Typing "abc" calls it three times with ugInsert but
  // copies the text only the first time, so one undo removes all three characters. Moving the
  // caret resets the group and so starts a new run.
  if (g != ugNone && g == d->group && d->canUndo) return;  // typing runs undo as one
  d->undoText = d->text;
  d->undoAnchor = d->anchor;
  d->undoCaret = d->caret;
  d->canUndo = true;
  d->group = g;
}

bool Undo(TEdit* d) {
  if (!d->canUndo) return false;
  std::swap(d->text, d->undoText);
  // Taken out first, because the fields are about to receive the current selection for a later
  // redo.
  size_t a = d->undoAnchor, c = d->undoCaret;
  d->undoAnchor = d->anchor;
  d->undoCaret = d->caret;
  d->anchor = std::min(a, d->text.size());
  d->caret = std::min(c, d->text.size());
  d->group = ugNone;
  d->modified = true;
  d->desiredX = -1;
  AfterChange(d, true);
  return true;
}

void ConvertCase(std::string& s, DWORD style) {
  if (!(style & (ES_UPPERCASE | ES_LOWERCASE))) return;
  // Goes by whole characters because the trail byte of a double-byte character can have the value
  // of a letter, and changing it would yield another character. Only ASCII letters are converted.
  for (size_t i = 0; i < s.size();) {
    size_t n = CharLen(s.data(), i, s.size());
    if (n == 1) {
      char& c = s[i];
      if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      else if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    i += n;
  }
}

// Typed text goes in whole or not at all, pasted text is cut to what fits, and text from
// EM_REPLACESEL skips the case conversion and the box check. The byte limit holds for all three.
enum TInsertKind { ikTyped, ikPaste, ikMessage };

// Whether the text would still show in full where the control cannot scroll to it.
bool FitsBox(TEdit* d, const std::string& candidate) {
  DWORD st = Style(d);
  if (!(st & ES_MULTILINE)) {
    if (st & ES_AUTOHSCROLL) return true;
    TMeasureDC m(d->hwnd, d->font);
    return Positions(d, m.dc(), candidate.data(), candidate.size()).back() <= d->fmt.Width();
  }
  if ((st | d->bars) & (ES_AUTOVSCROLL | WS_VSCROLL)) return true;
  // Lays out the whole candidate and compares its height with the rectangle, as there is no way to
  // scroll to a line below it.
  return static_cast<int>(LayoutText(d, candidate).size()) * LineHeight(d) <= d->fmt.Height();
}

// Replaces the selection. The limit is in bytes and a double-byte character that would
// pass it is left out whole; typed text that does not fit is refused.
bool ReplaceSel(TEdit* d, std::string ins, TInsertKind kind, bool undoable) {
  DWORD st = Style(d);
  if (!(st & ES_MULTILINE)) {
    // A single-line edit takes only what stands before the first line break.
    size_t br = ins.find_first_of("\r\n");
    if (br != std::string::npos) ins.resize(br);
  }
  if (kind != ikMessage) ConvertCase(ins, st);
  size_t s = SelStart(d), e = SelEnd(d);
  // The selection makes room for what replaces it: with a limit of 10, 9 bytes of text and 2 of
  // them selected, 7 are kept and 3 may go in. When the text already exceeds the limit, the test
  // below keeps the unsigned subtraction from wrapping.
  size_t keep = d->text.size() - (e - s);
  size_t room = d->limit > keep ? d->limit - keep : 0;
  bool cut = false;
  if (ins.size() > room) {
    ins.resize(FitBytes(ins, 0, room));
    cut = true;
  }
  if (kind != ikMessage && !ins.empty()) {
    std::string cand = d->text;
    cand.replace(s, e - s, ins);
    // Drops one character at a time from the end of the insertion, taking the same bytes out of
    // cand so that the two stay in step. Each turn measures the candidate afresh.
    while (!ins.empty() && !FitsBox(d, cand)) {
      size_t n = ins.size() - PrevCharPos(ins, ins.size());
      cand.erase(s + ins.size() - n, n);
      ins.resize(ins.size() - n);
      cut = true;
    }
  }
  // A refused key leaves text and selection untouched. An empty insertion still goes on when
  // something is selected, since it then deletes the selection.
  if ((cut && kind == ikTyped) || (ins.empty() && s == e)) {
    if (cut) NotifyParent(d, EN_MAXTEXT);
    return false;
  }
  if (undoable) SaveUndo(d, kind == ikTyped ? ugInsert : ugNone);
  else {
    // The old snapshot goes too: an undo would otherwise jump back across this change.
    d->canUndo = false;
    d->group = ugNone;
  }
  d->text.replace(s, e - s, ins);
  d->anchor = d->caret = s + ins.size();
  d->modified = true;
  d->desiredX = -1;
  // A false result means d is not to be touched again, so the redraw is skipped.
  if (cut && !NotifyParent(d, EN_MAXTEXT)) return true;
  AfterChange(d, true);
  return true;
}

void DeleteRange(TEdit* d, size_t s, size_t e) {
  // Covers Backspace at the start and Delete at the end of the text, where the range is empty; no
  // undo snapshot is taken for them.
  if (s >= e) return;
  SaveUndo(d, ugDelete);
  d->text.erase(s, e - s);
  d->anchor = d->caret = s;
  d->modified = true;
  d->desiredX = -1;
  AfterChange(d, true);
}

void MoveCaret(TEdit* d, size_t pos, bool extend) {
  // The position must already be valid; nothing here snaps it. desiredX is left to the callers,
  // because VerticalMove has to keep it while other moves clear it.
  d->caret = pos;
  if (!extend) d->anchor = pos;
  d->group = ugNone;
  AfterSelection(d);
}

// Skips delimiters first and then the word: in "ab cd" it goes from 5 to 3 and from there to 0.
// WordRight does it the other way round and lands on the start of the next word, from 0 to 3.
size_t WordLeft(TEdit* d, size_t pos) {
  const std::string& t = d->text;
  while (pos > 0 && IsDelimiter(t[pos - 1])) pos = PrevPos(d, pos);
  while (pos > 0 && !IsDelimiter(t[pos - 1])) pos = PrevPos(d, pos);
  return pos;
}

size_t WordRight(TEdit* d, size_t pos) {
  const std::string& t = d->text;
  while (pos < t.size() && !IsDelimiter(t[pos])) pos = NextPos(d, pos);
  while (pos < t.size() && IsDelimiter(t[pos])) pos = NextPos(d, pos);
  return pos;
}

// The word at pos with its trailing blanks, or the run of blanks at pos.
void WordAt(TEdit* d, size_t pos, size_t& s, size_t& e) {
  const std::string& t = d->text;
  s = e = pos;
  if (pos < t.size() && IsBlank(t[pos])) {
    while (s > 0 && IsBlank(t[s - 1])) --s;
    while (e < t.size() && IsBlank(t[e])) ++e;
    return;
  }
  while (s > 0 && !IsDelimiter(t[s - 1])) s = PrevPos(d, s);
  while (e < t.size() && !IsDelimiter(t[e])) e = NextPos(d, e);
  while (e < t.size() && IsBlank(t[e])) ++e;
}

// ---------------------------------------------------------------------------------
// Clipboard

void Copy(TEdit* d) {
  if (Password(d) || SelStart(d) == SelEnd(d)) return;
  std::string s = d->text.substr(SelStart(d), SelEnd(d) - SelStart(d));
  if (!OpenClipboard(d->hwnd)) return;
  EmptyClipboard();
  if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1)) {
    if (auto* p = static_cast<char*>(GlobalLock(h))) {
      // The terminating NUL is copied along, as CF_TEXT data ends at it.
      std::memcpy(p, s.c_str(), s.size() + 1);
      GlobalUnlock(h);
      // Once the call succeeds the system owns the block, so it is freed here only on failure.
      if (!SetClipboardData(CF_TEXT, h)) GlobalFree(h);
    } else {
      GlobalFree(h);
    }
  }
  CloseClipboard();
}

void Clear(TEdit* d) {
  if (ReadOnly(d)) return;
  DeleteRange(d, SelStart(d), SelEnd(d));
}

void Cut(TEdit* d) {
  // A password edit is turned away here and not just in Copy; otherwise the text would be deleted
  // without having been copied.
  if (Password(d) || ReadOnly(d)) return;
  Copy(d);
  Clear(d);
}

void Paste(TEdit* d) {
  if (ReadOnly(d)) {
    MessageBeep(0);
    return;
  }
  if (!OpenClipboard(d->hwnd)) return;
  std::string s;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    HGLOBAL g = static_cast<HGLOBAL>(h);
    if (auto* p = static_cast<const char*>(GlobalLock(g))) {
      size_t n = GlobalSize(g);
      // The length is bounded by the block's size, in case another program left out the
      // terminator.
      s.assign(p, strnlen(p, n));
      GlobalUnlock(g);
    }
  }
  // Closed before the insertion, whose notifications run the parent's code, which may want the
  // clipboard itself.
  CloseClipboard();
  if (!s.empty()) ReplaceSel(d, s, ikPaste, true);
}

// ---------------------------------------------------------------------------------
// Keyboard and mouse

void TypeChar(TEdit* d, const std::string& ch) {
  if (ReadOnly(d)) {
    MessageBeep(0);
    return;
  }
  // Checks typed characters only; Paste and EM_REPLACESEL go straight to ReplaceSel.
  if ((Style(d) & ES_NUMBER) && !(ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9')) {
    MessageBeep(0);
    return;
  }
  ReplaceSel(d, ch, ikTyped, true);
}

void OnChar(TEdit* d, WPARAM wParam) {
  if (wParam > 0xFF) {  // a double-byte character in one message
    d->pendingLead = -1;
    // The lead byte is in the high half: 0xB0A1 becomes the bytes B0 A1.
    TypeChar(d, std::string{static_cast<char>((wParam >> 8) & 0xFF), static_cast<char>(wParam & 0xFF)});
    return;
  }
  unsigned char c = static_cast<unsigned char>(wParam);
  if (d->pendingLead >= 0) {
    char lead = static_cast<char>(d->pendingLead);
    // Cleared in either case: if c is no trail byte, the waiting lead is dropped and c is handled
    // on its own below.
    d->pendingLead = -1;
    if (IsTrail(c)) {
      TypeChar(d, std::string{lead, static_cast<char>(c)});
      return;
    }
  }
  if (IsLead(c)) {
    d->pendingLead = c;  // the pair goes in when its trail byte arrives
    return;
  }
  bool multi = Multi(d);
  switch (c) {
    case 0x08:
      if (ReadOnly(d)) {
        MessageBeep(0);
        return;
      }
      if (SelStart(d) != SelEnd(d)) DeleteRange(d, SelStart(d), SelEnd(d));
      else DeleteRange(d, PrevPos(d, d->caret), d->caret);
      return;
    // The clipboard keys go through the window's own messages, so a control built on
    // this class can take them over.
    case 0x03: SendMessageA(d->hwnd, WM_COPY, 0, 0); return;
    case 0x16: SendMessageA(d->hwnd, WM_PASTE, 0, 0); return;
    case 0x18: SendMessageA(d->hwnd, WM_CUT, 0, 0); return;
    case 0x1A:
      if (!ReadOnly(d)) SendMessageA(d->hwnd, WM_UNDO, 0, 0);
      return;
    case '\r':
    case '\n':
      // Both keys put in the full CR LF pair, which NextPos and PrevPos then treat as one step.
      if (multi) TypeChar(d, "\r\n");
      return;
    case '\t':
      if (multi) TypeChar(d, "\t");
      return;
  }
  if (c < 0x20 || c == 0x7F) return;
  TypeChar(d, std::string(1, static_cast<char>(c)));
}

void VerticalMove(TEdit* d, int lines, bool extend) {
  // Without a remembered x the caret's own is used, so the first of several moves sets the column
  // for the rest.
  int x = d->desiredX >= 0 ? d->desiredX : PosFromChar(d, d->caret).X;
  int li = static_cast<int>(LineOf(d, d->caret)) + lines;
  li = std::clamp(li, 0, static_cast<int>(d->lines.size()) - 1);
  int lh = LineHeight(d);
  // Builds a point at the top of the target line; CharFromPoint turns it back into that line and
  // picks the position nearest to x.
  POINT pt{x, d->fmt.Top + (li - d->firstLine) * lh};
  MoveCaret(d, CharFromPoint(d, pt), extend);
  d->desiredX = x;
}

void OnKeyDown(TEdit* d, WPARAM vk) {
  bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
  bool multi = Multi(d);
  bool hasSel = SelStart(d) != SelEnd(d);
  size_t li = LineOf(d, d->caret);
  switch (vk) {
    case VK_LEFT:
    case VK_UP:
      // In a single-line edit Up acts as Left, and Down as Right below.
      if (vk == VK_UP && multi) {
        VerticalMove(d, -1, shift);
        return;
      }
      d->desiredX = -1;
      // With a selection and no Shift, Left only collapses it to its start and does not step
      // further.
      if (ctrl) MoveCaret(d, WordLeft(d, d->caret), shift);
      else if (hasSel && !shift) MoveCaret(d, SelStart(d), false);
      else MoveCaret(d, PrevPos(d, d->caret), shift);
      return;
    case VK_RIGHT:
    case VK_DOWN:
      if (vk == VK_DOWN && multi) {
        VerticalMove(d, 1, shift);
        return;
      }
      d->desiredX = -1;
      if (ctrl) MoveCaret(d, WordRight(d, d->caret), shift);
      else if (hasSel && !shift) MoveCaret(d, SelEnd(d), false);
      else MoveCaret(d, NextPos(d, d->caret), shift);
      return;
    case VK_PRIOR:
    case VK_NEXT:
      if (multi) {
        int page = VisibleLines(d);
        // The view scrolls first and the caret then moves by the same number of lines, so it keeps
        // its place in the window except near the ends of the text.
        ScrollView(d, d->firstLine + (vk == VK_NEXT ? page : -page), d->xOffset);
        VerticalMove(d, vk == VK_NEXT ? page : -page, shift);
      }
      return;
    case VK_HOME:
      d->desiredX = -1;
      MoveCaret(d, ctrl ? 0 : d->lines[li].start, shift);
      return;
    case VK_END:
      d->desiredX = -1;
      MoveCaret(d, ctrl ? d->text.size() : d->lines[li].start + d->lines[li].len, shift);
      return;
    case VK_DELETE:
      if (ReadOnly(d)) {
        MessageBeep(0);
        return;
      }
      if (shift) {
        SendMessageA(d->hwnd, WM_CUT, 0, 0);
        return;
      }
      // Without a selection NextPos decides what goes, so a CR LF pair is deleted as a whole.
      if (hasSel) DeleteRange(d, SelStart(d), SelEnd(d));
      else DeleteRange(d, d->caret, NextPos(d, d->caret));
      return;
    case VK_INSERT:
      if (shift) SendMessageA(d->hwnd, WM_PASTE, 0, 0);
      else if (ctrl) SendMessageA(d->hwnd, WM_COPY, 0, 0);
      return;
  }
}

void OnMouseDown(TEdit* d, POINT pt, bool dbl) {
  HWND hwnd = d->hwnd;
  if (GetFocus() != hwnd) {
    SetFocus(hwnd);
    // Taking the focus runs other code, which may destroy the control or move the focus on; the
    // click is then dropped.
    if (d->dead || GetFocus() != hwnd) return;
  }
  d->desiredX = -1;
  d->group = ugNone;
  if (dbl) {
    size_t s, e;
    // Asks for the character under the pointer, not the nearest position, so a click on the right
    // half of a word's last letter still finds that word.
    WordAt(d, CharFromPoint(d, pt, false), s, e);
    d->wordTracking = true;
    d->wordStart = s;
    d->wordEnd = e;
    d->anchor = s;
    d->caret = e;
  } else {
    d->wordTracking = false;
    size_t pos = CharFromPoint(d, pt);
    d->caret = pos;
    // With Shift down the anchor stays, so the click extends the selection.
    if (!KeyDown(VK_SHIFT)) d->anchor = pos;
  }
  SetCapture(hwnd);
  d->tracking = true;
  AfterSelection(d);
}

void OnMouseMove(TEdit* d, POINT pt) {
  // outside the text the selection steps one character or line further, which scrolls
  size_t pos = CharFromPoint(d, pt);
  if (!Multi(d)) {
    if (pt.X < d->fmt.Left) pos = PrevPos(d, CharFromPoint(d, POINT{d->fmt.Left, pt.Y}));
    else if (pt.X >= d->fmt.Right) pos = NextPos(d, CharFromPoint(d, POINT{d->fmt.Right - 1, pt.Y}));
  }
  if (d->wordTracking) {
    size_t s, e;
    WordAt(d, CharFromPoint(d, pt, false), s, e);
    // Dragging to the left of the first word puts the anchor at that word's end, dragging to the
    // right at its start; either way the word remains selected while whole words are added.
    if (pos < d->wordStart) {
      d->anchor = d->wordEnd;
      d->caret = s;
    } else {
      d->anchor = d->wordStart;
      d->caret = std::max(e, d->wordEnd);
    }
  } else {
    d->caret = pos;
  }
  AfterSelection(d);
}

void SetText(TEdit* d, const char* s) {
  // Only resets the state; the caller must lay the text out afterwards, by Relayout in WM_CREATE
  // and AfterChange in WM_SETTEXT. A null pointer gives an empty text.
  d->text = s ? s : "";
  d->anchor = d->caret = 0;
  d->xOffset = 0;
  d->firstLine = 0;
  d->modified = false;
  d->canUndo = false;
  d->group = ugNone;
  d->pendingLead = -1;
  d->desiredX = -1;
}

void FontChanged(TEdit* d) {
  d->fm = MeasureFont(d->hwnd, d->font);
  // A new font resets both margins, replacing any set by EM_SETMARGINS before.
  d->leftMargin = d->rightMargin = std::max(1, d->fm.aveWidth / 4);
  if (!d->userRect) DefaultRect(d);
  Relayout(d);
  if (d->focused) {
    // The caret's height follows the font. CreateCaret replaces the old caret with a hidden one,
    // so it has to be shown again.
    CreateCaret(d->hwnd, nullptr, 1, LineHeight(d));
    ShowCaret(d->hwnd);
  }
  ScrollToCaret(d);
  UpdateScrollBars(d);
  UpdateCaret(d);
}

// ---------------------------------------------------------------------------------
// Composition

void ShowComposition(TEdit* d) {
  // Cleared first, so that a box which shows none of it, or an empty composition, leaves nothing
  // behind.
  d->comp.clear();
  d->compCursor = 0;
  HIMC imc = ImmGetContext(d->hwnd);
  // The first call only asks for the length in bytes; the second one fills the buffer.
  LONG n = ImmGetCompositionStringA(imc, GCS_COMPSTR, nullptr, 0);
  // a password or read-only box shows nothing of it
  if (n > 0 && !Password(d) && !ReadOnly(d)) {
    d->comp.resize(static_cast<size_t>(n));
    ImmGetCompositionStringA(imc, GCS_COMPSTR, d->comp.data(), static_cast<DWORD>(n));
    LONG at = ImmGetCompositionStringA(imc, GCS_CURSORPOS, nullptr, 0);
    d->compCursor = std::clamp<size_t>(at < 0 ? d->comp.size() : static_cast<size_t>(at), 0, d->comp.size());
  }
  ImmReleaseContext(d->hwnd, imc);
  {
    // The view ends with this block, before UpdateCaret opens one of its own.
    TCompositionView view(d);
    ScrollToCaret(d);
  }
  Redraw(d);
  UpdateCaret(d);
}

void EndComposition(TEdit* d) {
  // Nothing is inserted here; dropping the composition makes the stored text and selection show
  // again.
  if (d->comp.empty()) return;
  d->comp.clear();
  d->compCursor = 0;
  AfterSelection(d);
}

LRESULT PackSel(size_t s, size_t e) {
  // Offsets beyond 16 bits cannot be packed into the result; EM_GETSEL callers then have to use
  // the two pointers.
  if (s > 0xFFFF || e > 0xFFFF) return -1;
  return MAKELRESULT(static_cast<int>(s), static_cast<int>(e));
}

// Takes the low 32 bits as signed, so that -1 is recognised whether it was widened with its sign
// or as 0xFFFFFFFF.
int ToInt(uintptr_t v) { return static_cast<int>(static_cast<int32_t>(v)); }

LRESULT Handle(TEdit* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = d->hwnd;
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      if (g_comboChildInit && g_comboChildInit->combo == cs->hwndParent) d->combo = g_comboChildInit->combo;
      if ((cs->style & ES_PASSWORD) && !(cs->style & ES_MULTILINE)) d->passwordChar = '*';
      d->bars = static_cast<DWORD>(cs->style) & (WS_VSCROLL | WS_HSCROLL);
      // The order matters: DefaultRect needs the line height from the font, Relayout the
      // rectangle, and the scroll bars the lines.
      d->fm = MeasureFont(hwnd, nullptr);
      SetText(d, cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "");
      DefaultRect(d);
      Relayout(d);
      UpdateScrollBars(d);
      return 0;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(d, dc); });
    // Paint fills the whole client area itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      if (!d->userRect) DefaultRect(d);
      Relayout(d);
      ClampScroll(d);
      ScrollToCaret(d);
      UpdateScrollBars(d);
      Redraw(d);
      UpdateCaret(d);
      return 0;
    case WM_STYLECHANGED:
      if (wParam == static_cast<WPARAM>(GWL_STYLE)) {
        Relayout(d);
        Redraw(d);
      }
      return 0;
    case WM_ENABLE: Redraw(d); return 0;
    case WM_SETFONT:
      d->font = reinterpret_cast<HFONT>(wParam);
      FontChanged(d);
      if (LOWORD(lParam)) Redraw(d);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);

    case WM_SETTEXT:
      SetText(d, IS_INTRESOURCE(reinterpret_cast<LPCSTR>(lParam)) ? "" : reinterpret_cast<LPCSTR>(lParam));
      AfterChange(d, true);
      return TRUE;
    case WM_GETTEXT: {
      // A zero size must leave here, since wParam - 1 below keeps a byte for the terminator and
      // would wrap round.
      if (!wParam || !lParam) return 0;
      auto* buf = reinterpret_cast<char*>(lParam);
      size_t n = FitBytes(d->text, 0, wParam - 1);
      std::memcpy(buf, d->text.data(), n);
      buf[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(d->text.size());

    case WM_SETFOCUS:
      d->focused = true;
      CreateCaret(hwnd, nullptr, 1, LineHeight(d));
      UpdateCaret(d);
      ShowCaret(hwnd);
      Redraw(d);
      if (d->combo) {
        ComboEditFocus(d->combo, true, reinterpret_cast<HWND>(wParam));
        // The combo's reaction may have destroyed this control, so the parent is notified only if
        // it still exists.
        if (d->dead) return 0;
      }
      NotifyParent(d, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      d->focused = false;
      d->pendingLead = -1;
      if (d->tracking) {
        d->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      DestroyCaret();
      Redraw(d);
      if (!NotifyParent(d, EN_KILLFOCUS)) return 0;
      if (d->combo) ComboEditFocus(d->combo, false, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (Multi(d) ? DLGC_WANTALLKEYS : 0);

    case WM_KEYDOWN:
      // The combo sees the key first, and a non-zero result means it has used it up.
      if (d->combo && ComboEditKey(d->combo, msg, wParam, lParam)) return 0;
      OnKeyDown(d, wParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (d->combo && ComboEditKey(d->combo, msg, wParam, lParam)) return 0;
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CHAR:
      if (d->combo && ComboEditKey(d->combo, msg, wParam, lParam)) return 0;
      OnChar(d, wParam);
      return 0;
    case WM_IME_CHAR:  // a whole double-byte character in one message
      OnChar(d, wParam);
      return 0;
    // the box draws the composition itself
    case WM_IME_STARTCOMPOSITION: return 0;
    case WM_IME_COMPOSITION:
      if (lParam & GCS_COMPSTR) ShowComposition(d);
      return 0;
    case WM_IME_ENDCOMPOSITION: EndComposition(d); return 0;

    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnMouseDown(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      if (d->tracking) OnMouseMove(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      if (d->tracking) {
        d->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: d->tracking = false; return 0;
    case WM_MOUSEWHEEL: {
      if (!Multi(d)) {
        if (d->combo) return SendMessageA(d->combo, msg, wParam, lParam);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
      }
      d->wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
      // With a notch of 120, two movements of 80 add up to 160: one notch is scrolled and 40 is
      // kept. Division rounds towards zero, so both directions behave alike.
      int notches = d->wheelRest / WHEEL_DELTA;
      d->wheelRest -= notches * WHEEL_DELTA;
      if (notches) {
        if (!NotifyParent(d, EN_VSCROLL)) return 0;
        ScrollView(d, d->firstLine - notches * WheelLines(), d->xOffset);
      }
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      if (!Multi(d)) return 0;
      bool vert = msg == WM_VSCROLL;
      if (!NotifyParent(d, vert ? EN_VSCROLL : EN_HSCROLL)) return 0;
      int line = vert ? 1 : d->fm.aveWidth;
      int page = vert ? VisibleLines(d) : std::max(1, d->fmt.Width());
      int pos = vert ? d->firstLine : d->xOffset;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: pos -= line; break;
        case SB_LINEDOWN: pos += line; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_TOP: pos = 0; break;
        // Overshoots on purpose of simplicity; the clamping on the way to ScrollView brings it
        // back to the last valid position.
        case SB_BOTTOM: pos = vert ? static_cast<int>(d->lines.size()) : MaxLineWidth(d); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          // A scroll bar control (lParam) names its position in the message.
          SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
          GetScrollInfo(hwnd, vert ? SB_VERT : SB_HORZ, &si);
          pos = lParam ? HIWORD(wParam) : si.nTrackPos;
          break;
        }
        default: return 0;
      }
      // ClampScroll limits the line but not the far end of xOffset, so the horizontal position is
      // clamped here, to the same end the scroll bar has.
      if (vert) ScrollView(d, pos, d->xOffset);
      else ScrollView(d, d->firstLine, std::clamp(pos, 0, std::max(0, MaxLineWidth(d) - page + 1)));
      return 0;
    }

    case WM_CUT: Cut(d); return 0;
    case WM_COPY: Copy(d); return 0;
    case WM_PASTE: Paste(d); return 0;
    case WM_CLEAR: Clear(d); return 0;
    case WM_UNDO:
    case EM_UNDO: return Undo(d) ? TRUE : FALSE;
    case EM_CANUNDO: return d->canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
      d->canUndo = false;
      d->group = ugNone;
      return 0;

    case EM_GETSEL: {
      size_t s = SelStart(d), e = SelEnd(d);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e);
      return PackSel(s, e);
    }
    case EM_SETSEL: {
      int s = ToInt(wParam), e = ToInt(static_cast<uintptr_t>(lParam));
      // A negative start removes the selection and leaves the caret in place. A negative end means
      // the end of the text, so 0 and -1 select everything.
      if (s < 0) {
        d->anchor = d->caret;
      } else {
        size_t end = e < 0 ? d->text.size() : static_cast<size_t>(e);
        d->anchor = Snap(d, static_cast<size_t>(s));
        d->caret = Snap(d, end);
      }
      d->group = ugNone;
      d->desiredX = -1;
      // A multi-line edit does not scroll here; the program sends EM_SCROLLCARET for that.
      AfterSelection(d, !Multi(d));
      return 0;
    }
    // Works in a read-only edit as well, since ReplaceSel does not look at that style.
    case EM_REPLACESEL: ReplaceSel(d, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", ikMessage, wParam != 0); return 0;
    case EM_GETMODIFY: return d->modified ? TRUE : FALSE;
    case EM_SETMODIFY: d->modified = wParam != 0; return 0;
    case EM_SETREADONLY: {
      DWORD st = Style(d);
      DWORD ns = wParam ? (st | ES_READONLY) : (st & ~ES_READONLY);
      if (ns != st) SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(ns));
      Redraw(d);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      if (Multi(d)) return 0;
      d->passwordChar = static_cast<char>(wParam);
      DWORD st = Style(d);
      DWORD ns = wParam ? (st | ES_PASSWORD) : (st & ~ES_PASSWORD);
      if (ns != st) SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(ns));
      Relayout(d);
      ScrollToCaret(d);
      Redraw(d);
      UpdateCaret(d);
      return 0;
    }
    case EM_GETPASSWORDCHAR: return Password(d) ? static_cast<unsigned char>(d->passwordChar) : 0;
    // Zero asks for the largest limit. Text already longer than the new limit is left as it is.
    case EM_SETLIMITTEXT: d->limit = wParam ? std::min<size_t>(wParam, kMaxLimit) : kMaxLimit; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(d->limit);

    case EM_GETLINECOUNT: return static_cast<LRESULT>(d->lines.size());
    case EM_LINEINDEX: {
      int line = ToInt(wParam);
      if (line < 0) return static_cast<LRESULT>(d->lines[LineOf(d, d->caret)].start);
      if (static_cast<size_t>(line) >= d->lines.size()) return -1;
      return static_cast<LRESULT>(d->lines[static_cast<size_t>(line)].start);
    }
    case EM_LINELENGTH: {
      int index = ToInt(wParam);
      if (index < 0) {
        // the unselected characters on the lines the selection touches
        const TLine& a = d->lines[LineOf(d, SelStart(d))];
        const TLine& b = d->lines[LineOf(d, SelEnd(d))];
        // With "hello" on one line and 1 to 3 selected, 1 byte before and 2 after give 3. The
        // inner minimum handles a selection that ends inside the line break.
        return static_cast<LRESULT>((SelStart(d) - a.start) + (b.start + b.len - std::min(SelEnd(d), b.start + b.len)));
      }
      return static_cast<LRESULT>(
          d->lines[LineOf(d, std::min<size_t>(static_cast<size_t>(index), d->text.size()))].len);
    }
    case EM_LINEFROMCHAR: {
      int index = ToInt(wParam);
      size_t pos = index < 0 ? SelStart(d) : std::min<size_t>(static_cast<size_t>(index), d->text.size());
      return static_cast<LRESULT>(LineOf(d, pos));
    }
    case EM_GETLINE: {
      if (!lParam) return 0;
      auto* buf = reinterpret_cast<char*>(lParam);
      WORD max;
      // The caller passes the buffer's size in its first two bytes, so it has to be read before
      // the line overwrites it.
      std::memcpy(&max, buf, sizeof max);
      size_t line = Multi(d) ? static_cast<size_t>(wParam) : 0;
      if (line >= d->lines.size()) return 0;
      const TLine& l = d->lines[line];
      size_t n = std::min<size_t>(l.len, max);
      std::memcpy(buf, d->text.data() + l.start, n);
      // The terminator is added only if there is room, so callers go by the returned length.
      if (n < max) buf[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case EM_GETFIRSTVISIBLELINE:
      if (Multi(d)) return d->firstLine;
      return static_cast<LRESULT>(CharFromPoint(d, POINT{d->fmt.Left, d->fmt.Top}, false));
    case EM_LINESCROLL:
      if (!Multi(d)) return FALSE;
      ScrollView(d, d->firstLine + ToInt(static_cast<uintptr_t>(lParam)), d->xOffset + ToInt(wParam) * d->fm.aveWidth);
      return TRUE;
    case EM_SCROLL: {
      if (!Multi(d)) return FALSE;
      int before = d->firstLine, page = VisibleLines(d);
      switch (wParam) {
        case SB_LINEUP: ScrollView(d, d->firstLine - 1, d->xOffset); break;
        case SB_LINEDOWN: ScrollView(d, d->firstLine + 1, d->xOffset); break;
        case SB_PAGEUP: ScrollView(d, d->firstLine - page, d->xOffset); break;
        case SB_PAGEDOWN: ScrollView(d, d->firstLine + page, d->xOffset); break;
        default: return FALSE;
      }
      // Reports the lines actually scrolled, which clamping at either end may have made fewer than
      // asked for.
      return MAKELRESULT(static_cast<WORD>(d->firstLine - before), TRUE);
    }
    case EM_SCROLLCARET: {
      int first = d->firstLine, off = d->xOffset;
      ScrollToCaret(d);
      if (first != d->firstLine || off != d->xOffset) {
        UpdateScrollBars(d);
        Redraw(d);
        UpdateCaret(d);
      }
      return TRUE;
    }
    case EM_GETTHUMB: return GetScrollPos(hwnd, SB_VERT);
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = d->fmt;
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (lParam) {
        d->userRect = true;
        d->fmt = *reinterpret_cast<const RECT*>(lParam);
        // Keeps a single-line rectangle one line high, whatever bottom the caller gave.
        if (!Multi(d)) d->fmt.Bottom = d->fmt.Top + LineHeight(d);
      } else {
        d->userRect = false;
        DefaultRect(d);
      }
      Relayout(d);
      ClampScroll(d);
      ScrollToCaret(d);
      UpdateCaret(d);
      if (msg == EM_SETRECT) Redraw(d);
      return 0;
    case EM_SETMARGINS: {
      int fontMargin = std::max(1, d->fm.aveWidth / 4);
      if (wParam & EC_LEFTMARGIN) d->leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? fontMargin : LOWORD(lParam);
      if (wParam & EC_RIGHTMARGIN) d->rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? fontMargin : HIWORD(lParam);
      // EC_USEFONTINFO as wParam has both side bits set too, so the two lines above have already
      // run with lParam; this one must come last to override them.
      if (wParam == EC_USEFONTINFO) d->leftMargin = d->rightMargin = fontMargin;
      if (!d->userRect) DefaultRect(d);
      Relayout(d);
      ScrollToCaret(d);
      Redraw(d);
      UpdateCaret(d);
      return 0;
    }
    case EM_GETMARGINS: return MAKELRESULT(d->leftMargin, d->rightMargin);
    case EM_POSFROMCHAR: {
      size_t index = wParam;
      // An index equal to the text's length is allowed and gives the place after the last
      // character.
      if (index > d->text.size()) return -1;
      POINT p = PosFromChar(d, Snap(d, index));
      return MAKELRESULT(static_cast<WORD>(p.X), static_cast<WORD>(p.Y));
    }
    case EM_CHARFROMPOS: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      size_t pos = CharFromPoint(d, pt);
      return MAKELRESULT(static_cast<WORD>(pos), static_cast<WORD>(LineOf(d, pos)));
    }
    case EM_SETTABSTOPS: {
      if (!Multi(d)) return FALSE;
      d->tabStops.clear();
      const int* stops = reinterpret_cast<const int*>(lParam);
      // A null pointer or a zero count leaves the list empty, which brings back the default
      // spacing.
      for (WPARAM i = 0; stops && i < wParam; ++i) d->tabStops.push_back(stops[i]);
      Relayout(d);
      Redraw(d);
      return TRUE;
    }
    case EM_SETCUEBANNER: {
      if (Multi(d)) return FALSE;
      auto* w = reinterpret_cast<const char16_t*>(lParam);
      d->cue = w ? WideToAnsi(WideString(w)) : std::string();
      d->cueWhenFocused = wParam != 0;
      Redraw(d);
      return TRUE;
    }
    case EM_GETCUEBANNER: {
      auto* buf = reinterpret_cast<char16_t*>(wParam);
      int size = ToInt(static_cast<uintptr_t>(lParam));
      if (!buf || size <= 0 || Multi(d)) return FALSE;
      WideString w = AnsiToWide(d->cue);
      // The size includes the terminator, so a longer cue is cut to size - 1 units.
      size_t n = std::min(w.size(), static_cast<size_t>(size - 1));
      std::copy(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(n), buf);
      buf[n] = u'\0';
      return TRUE;
    }
    case EM_FMTLINES: return static_cast<LRESULT>(wParam);
    case EM_GETHANDLE:
    case EM_SETHANDLE:
    case EM_SETWORDBREAKPROC:
    case EM_GETWORDBREAKPROC:
    case EM_SETIMESTATUS:
    case EM_GETIMESTATUS:
    case EM_SHOWBALLOONTIP:
    case EM_HIDEBALLOONTIP: return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT EditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RunProc<TEdit>(hwnd, msg, wParam, lParam, Handle);
}

}  // namespace winctrls
