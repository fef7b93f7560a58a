// The widths of a column form's texts, measured for a grid's fit: their kept lists, and
// the measuring of every row at once, side by side for a large column.
#include "platform/data/tablecache_form.h"

#include "platform/core/sidebyside.h"

using namespace tablecache;

int32_t* TColumnForm::TextWidths(const std::pair<const void*, int64_t>& Key) const {
  const size_t n = RowCount();
  for (TWidthSet& w : Widths)
    if (w.Key == Key) {
      if (w.Width.size() != n) w.TopKnown = false;
      w.Width.resize(n, -1);
      return w.Width.data();
    }
  // A few fonts at most are in use; an old one gives way.
  if (Widths.size() >= 4) Widths.erase(Widths.begin());
  Widths.push_back({Key, {}, {}, false});
  auto& width = Widths.back().Width;
  width.reserve(WithRoom(n));
  width.resize(n);
  // Fresh memory faults its pages in as it is first written: a large column's widths
  // are cleared in parts side by side.
  auto clear = [&](int, int from, int to) { std::fill(width.begin() + from, width.begin() + to, -1); };
  if (n >= kMeasuredOnThreads) RunRowsSideBySide(0, static_cast<int>(n), clear);
  else clear(0, 0, static_cast<int>(n));
  return width.data();
}

const std::vector<uint32_t>* TColumnForm::WidestRows(const std::pair<const void*, int64_t>& Key) const {
  for (TWidthSet& w : Widths) {
    if (w.Key != Key) continue;
    if (w.TopKnown) return &w.Top;
    if (w.Width.size() != RowCount()) return nullptr;
    // A row not measured: no helper is woken for that.
    if (std::any_of(w.Width.begin(), w.Width.end(), [](int32_t x) { return x < 0; })) return nullptr;
    auto wider = [&](uint32_t a, uint32_t b) { return w.Width[a] != w.Width[b] ? w.Width[a] > w.Width[b] : a < b; };
    // The widest of each part side by side, then the widest of theirs: the order is
    // total, so those hold the widest of all.
    std::vector<std::vector<uint32_t>> tops(kRowParts);
    auto part = [&](int p, int from, int to) {
      // A heap of the rows kept so far with the narrowest on top, which gives way first.
      std::vector<uint32_t>& top = tops[static_cast<size_t>(p)];
      top.reserve(kWidestKept + 1);
      for (uint32_t r = static_cast<uint32_t>(from); r < static_cast<uint32_t>(to); ++r) {
        if (top.size() == kWidestKept && !wider(r, top.front())) continue;
        top.push_back(r);
        std::push_heap(top.begin(), top.end(), wider);
        if (top.size() > kWidestKept) {
          std::pop_heap(top.begin(), top.end(), wider);
          top.pop_back();
        }
      }
    };
    const int n = static_cast<int>(w.Width.size());
    if (w.Width.size() >= kMeasuredOnThreads) RunRowsSideBySide(0, n, part);
    else part(0, 0, n);
    std::vector<uint32_t> top;
    for (const std::vector<uint32_t>& t : tops) top.insert(top.end(), t.begin(), t.end());
    std::sort(top.begin(), top.end(), wider);
    if (top.size() > kWidestKept) top.resize(kWidestKept);
    w.Top = std::move(top);
    w.TopKnown = true;
    return &w.Top;
  }
  return nullptr;
}

void TColumnForm::MeasureTexts(int32_t* Width, const std::function<int(const char*, size_t)>& Measure,
                               TCharAdvances* Advances) const {
  if (!TextForm) {
    TSharedColumn::MeasureTexts(Width, Measure, Advances);
    return;
  }
  std::vector<uint32_t> left;  // rows only Measure can tell
  if (Advances) {
    MeasureByAdvances(Width, *Advances, left);
  } else {
    for (size_t r = 0; r < RowCount(); ++r)
      if (Width[r] < 0) left.push_back(static_cast<uint32_t>(r));
  }
  // Converted one by one into the same buffer: no row keeps a value for this.
  VisitTexts(left, [&](uint32_t Row, const char* Text, size_t Size) { Width[Row] = Measure(Text, Size); });
}

void TColumnForm::VisitTexts(const std::vector<uint32_t>& Rows,
                             const std::function<void(uint32_t Row, const char*, size_t)>& Visit) const {
  if (!TextForm) {
    TSharedColumn::VisitTexts(Rows, Visit);
    return;
  }
  AnsiString text;
  for (const uint32_t r : Rows) {
    text.clear();
    if (ClassAt(r) != SQLITE_NULL) {
      const std::string_view stored = TextAt(r);
      AppendUtf8AsGbk(text, stored.data(), stored.size());
    }
    Visit(r, text.data(), text.size());
  }
}

void TColumnForm::MeasureByAdvances(int32_t* Width, TCharAdvances& Advances, std::vector<uint32_t>& Left) const {
  constexpr size_t kWords = TCharAdvances::kCodeWords;
  const int16_t* advance = Advances.Advances();
  const int extra = Advances.Extra();
  auto width = [&](size_t r, uint64_t* lacking) {
    if (ClassAt(r) == SQLITE_NULL) return 0;
    const std::string_view stored = TextAt(r);
    return Utf8WidthAsGbk(stored.data(), stored.size(), advance, extra, lacking);
  };
  const size_t n = RowCount();
  // Looked up first: the printable ASCII characters, which most columns hold, and those
  // of the first rows, which are most of those the other rows hold: far fewer rows are
  // left for a second run.
  std::vector<uint64_t> codes(kWords, 0);
  for (unsigned c = 0x20; c < 0x7F; ++c) codes[c >> 6] |= uint64_t(1) << (c & 63);
  for (size_t r = 0; r < std::min(n, kFirstRowsLearnt); ++r)
    if (Width[r] < 0) {
      // Rows of characters already looked up are measured here once.
      const int w = width(r, codes.data());
      if (w >= 0) Width[r] = w;
    }
  Advances.Learn(codes.data());
  // A cache line each: the parts grow their lists side by side.
  struct alignas(64) TPart {
    std::vector<uint32_t> Left;
    std::vector<uint64_t> Lacking;
  };
  const bool sideBySide = n >= kMeasuredOnThreads;
  std::vector<TPart> parts(sideBySide ? kRowParts : 1);
  auto first = [&](int p, int top, int bottom) {
    TPart& part = parts[static_cast<size_t>(p)];
    for (size_t r = static_cast<size_t>(top); r < static_cast<size_t>(bottom); ++r) {
      if (Width[r] >= 0) continue;
      // Most parts lack no character after the first rows: a part's set of codes is
      // made, and a row read again to fill it, only when one does.
      int w = width(r, nullptr);
      if (w < 0) {
        if (part.Lacking.empty()) part.Lacking.assign(kWords, 0);
        w = width(r, part.Lacking.data());
      }
      if (w >= 0) Width[r] = w;
      else part.Left.push_back(static_cast<uint32_t>(r));
    }
  };
  if (sideBySide) RunRowsSideBySide(0, static_cast<int>(n), first);
  else first(0, 0, static_cast<int>(n));
  std::fill(codes.begin(), codes.end(), 0);
  bool lacks = false;
  for (const TPart& part : parts)
    for (size_t i = 0; i < part.Lacking.size(); ++i) {
      codes[i] |= part.Lacking[i];
      lacks |= part.Lacking[i] != 0;
    }
  size_t leftRows = 0;
  for (const TPart& part : parts) leftRows += part.Left.size();
  if (lacks) {
    Advances.Learn(codes.data());
    auto again = [&](int p) {
      TPart& part = parts[static_cast<size_t>(p)];
      size_t kept = 0;
      for (const uint32_t r : part.Left) {
        const int w = width(r, nullptr);
        if (w >= 0) Width[r] = w;
        else part.Left[kept++] = r;
      }
      part.Left.resize(kept);
    };
    // A few rows left are not worth waking the helpers for.
    if (sideBySide && leftRows >= kMeasuredOnThreads) {
      RunPartsSideBySide(kRowParts, again);
    } else {
      for (int p = 0; p < static_cast<int>(parts.size()); ++p) again(p);
    }
  }
  for (const TPart& part : parts) Left.insert(Left.end(), part.Left.begin(), part.Left.end());
}
