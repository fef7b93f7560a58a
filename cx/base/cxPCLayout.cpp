/*
 * Decides which line each tab goes on, evens the lines out and gives each tab its coordinate.
 * DistributeTabsToLines fills lines greedily and hands each run of short tabs that spans several
 * lines to BalanceLines, which searches for better breaks with a TLineBalancer that lives for one
 * call. StretchLines and PlaceTabLine then work on lines whose bounds are known. Index ranges are
 * inclusive, and the callers' vectors are changed in place.
 */
#include "cx/base/cxPCLayout.h"

#include <algorithm>
#include <map>

namespace {

// Multiplying both sides by Step turns the comparison round in reverse order: with Step -1 and
// Limit 0, the value 5 gives -5 <= 0 and is inside, while -1 gives 1 <= 0 and is outside.
bool WithinLimit(int AValue, const TcxPCLineCursor& ACursor) {
  return AValue * ACursor.Step <= ACursor.Limit * ACursor.Step;
}

int FreeSpace(const std::vector<int>& AExtents, int AFirst, int ALast, int ALineLength, int AGap) {
  return ALineLength - TabLineLength(AExtents, AFirst, ALast, AGap);
}

// The best largest free space of the lines up to ALine when that line ends at ALast:
// tabs move one at a time from the end of the line before into this one while it fits,
// the earlier lines balanced again for each candidate. Results are kept per (line, end).
class TLineBalancer {
 public:
  TLineBalancer(const std::vector<int>& AExtents, int ALineLength, int AGap, const TcxPCLineIndexBoundsArray& AGreedy)
      : extents_(AExtents), lineLength_(ALineLength), gap_(AGap), greedy_(AGreedy) {}

  struct TResult {
    int Value = 0;
    TcxPCLineIndexBoundsArray Bounds;  // lines 0..ALine
  };

  const TResult& Best(int ALine, int ALast) {
    auto key = std::make_pair(ALine, ALast);
    auto found = memo_.find(key);
    if (found != memo_.end()) return found->second;
    TResult best;
    if (ALine == 0) {
      best.Value = FreeSpace(extents_, greedy_[0].First, ALast, lineLength_, gap_);
      best.Bounds = {{greedy_[0].First, ALast}};
    } else {
      // Four tabs of 30 in lines of 100 without gaps fill greedily as 3 + 1, with 70 as the
      // largest free space. Moving one tab gives 2 + 2 and 40, moving two gives 1 + 3 and 70, so 2
      // + 2 wins.
      bool first = true;
      for (int moved = 0;; ++moved) {
        int start = greedy_[ALine].First - moved;
        int previousLast = start - 1;
        // The line before keeps at least one tab, and this line must still fit.
        if (previousLast < greedy_[ALine - 1].First) break;
        if (moved > 0 && TabLineLength(extents_, start, ALast, gap_) > lineLength_) break;
        // Adding entries to a std::map leaves references to the others valid, so this result can
        // be held without a copy.
        const TResult& earlier = Best(ALine - 1, previousLast);
        int value = std::max(earlier.Value, FreeSpace(extents_, start, ALast, lineLength_, gap_));
        if (first || value < best.Value) {
          first = false;
          best.Value = value;
          best.Bounds = earlier.Bounds;
          best.Bounds.push_back({start, ALast});
        }
      }
    }
    return memo_.emplace(key, std::move(best)).first->second;
  }

 private:
  const std::vector<int>& extents_;
  int lineLength_;
  int gap_;
  const TcxPCLineIndexBoundsArray& greedy_;
  std::map<std::pair<int, int>, TResult> memo_;
};

}  // namespace

TcxPCPlacedLine PlaceTabLine(const TcxPCLineCursor& ACursor, const std::vector<int>& AExtents, int AFirst, int ALast,
                             std::vector<int>& APositions) {
  TcxPCPlacedLine result;
  int start = ACursor.Start;
  for (int i = AFirst; i <= ALast; ++i) {
    // Edges are inclusive, hence the - 1: from Start 99 with Step -1 and Gap 2, an extent of 40
    // ends at 60, its low coordinate, and the next tab starts at 57.
    int farEdge = start + (AExtents[i] - 1) * ACursor.Step;
    APositions[i] = ACursor.Step > 0 ? start : farEdge;
    result.LastPlaced = i;
    result.LastTabFullyShown = WithinLimit(farEdge, ACursor);
    if (!WithinLimit(start + (ACursor.MinVisiblePart - 1) * ACursor.Step, ACursor)) result.Fits = false;
    start = farEdge + (ACursor.Gap + 1) * ACursor.Step;
    if (!WithinLimit(start, ACursor)) {
      if (i != ALast) result.Fits = false;
      break;
    }
  }
  return result;
}

int TabLineLength(const std::vector<int>& AExtents, int AFirst, int ALast, int AGap) {
  int length = 0;
  for (int i = AFirst; i <= ALast; ++i) length += AExtents[i];
  if (ALast > AFirst) length += (ALast - AFirst) * AGap;
  return length;
}

std::vector<int> DistributeTabsToLines(std::vector<int>& AExtents, int ALineLength, int AGap, bool ACutLongTabs,
                                       bool ABalance) {
  const int count = static_cast<int>(AExtents.size());
  std::vector<int> lines(AExtents.size(), 0);
  int line = 0;
  int running = 0;
  int runFirst = 0;  // the first tab of the run of short tabs since the last long one
  auto balanceRun = [&](int ALast) {
    // An empty run has ALast before runFirst, as when tab 0 is a long one. Testing that first
    // keeps lines[-1] from being read.
    if (!ABalance || ALast < runFirst || lines[ALast] == lines[runFirst]) return;
    TcxPCLineIndexBoundsArray bounds;
    for (int i = runFirst; i <= ALast; ++i) {
      if (bounds.empty() || lines[i] != lines[i - 1]) bounds.push_back({i, i});
      else bounds.back().Last = i;
    }
    int firstLine = lines[runFirst];
    BalanceLines(AExtents, ALineLength, AGap, bounds);
    // Balancing keeps the number of lines, so the numbers given to later tabs stay right.
    for (size_t k = 0; k < bounds.size(); ++k)
      for (int i = bounds[k].First; i <= bounds[k].Last; ++i) lines[i] = firstLine + static_cast<int>(k);
  };
  for (int i = 0; i < count; ++i) {
    int extent = AExtents[i];
    if (extent < ALineLength) {
      // running includes a gap after each tab already on the line, so the sum is the exact length:
      // with gap 2, 40 + 2 + 40 just fits a line of 82.
      if (running + extent <= ALineLength) {
        running += extent + AGap;
      } else {
        ++line;
        running = extent + AGap;
      }
      lines[i] = line;
    } else {
      if (running > 0) {
        ++line;
        running = 0;
      }
      balanceRun(i - 1);
      if (ACutLongTabs) AExtents[i] = ALineLength;
      lines[i] = line;
      if (i < count - 1) ++line;
      runFirst = i + 1;
    }
  }
  balanceRun(count - 1);
  return lines;
}

void BalanceLines(const std::vector<int>& AExtents, int ALineLength, int AGap, TcxPCLineIndexBoundsArray& ABounds) {
  if (ABounds.size() < 2) return;
  TLineBalancer balancer(AExtents, ALineLength, AGap, ABounds);
  ABounds = balancer.Best(static_cast<int>(ABounds.size()) - 1, ABounds.back().Last).Bounds;
}

TcxPCLineIndexBoundsArray LineBoundsOf(const std::vector<int>& ALines) {
  TcxPCLineIndexBoundsArray bounds;
  for (int i = 0; i < static_cast<int>(ALines.size()); ++i) {
    if (bounds.empty() || ALines[i] != ALines[i - 1]) bounds.push_back({i, i});
    else bounds.back().Last = i;
  }
  return bounds;
}

void StretchLines(std::vector<int>& AWidths, const TcxPCLineIndexBoundsArray& ABounds, int ALineLength, int AGap) {
  for (const auto& b : ABounds) {
    int free = FreeSpace(AWidths, b.First, b.Last, ALineLength, AGap);
    if (free <= 0) continue;
    int sum = 0;
    for (int i = b.First; i <= b.Last; ++i) sum += AWidths[i];
    // Avoids a division by zero, and skips a line without tabs, which has no last tab to take the
    // rest.
    if (sum <= 0) continue;
    int given = 0;
    for (int i = b.First; i < b.Last; ++i) {
      // Widths 30 and 50 with gap 5 in a line of 100 leave 15: the first gets 30 * 15 / 80 = 5,
      // the last the other 10.
      int extra = AWidths[i] * free / sum;
      AWidths[i] += extra;
      given += extra;
    }
    AWidths[b.Last] += free - given;
  }
}
