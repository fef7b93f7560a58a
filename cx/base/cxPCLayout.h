// The arithmetic of the tab layout, kept apart from the tab control so that it holds no
// state: tabs placed along a line, tabs distributed into lines with balanced runs, lines
// stretched to their length. Coordinates run along the line; in reverse order they count
// down from the line's far end.
#pragma once

#include <vector>

// The first and the last visible index of one line.
struct TcxPCLineIndexBounds {
  int First = 0;
  int Last = -1;
  bool operator==(const TcxPCLineIndexBounds&) const = default;
};
using TcxPCLineIndexBoundsArray = std::vector<TcxPCLineIndexBounds>;

// Where the tabs of a line go: the first starts at Start, the tabs follow one another in
// Step's direction (1, or -1 in reverse order) with Gap pixels between them, and Limit is
// the last pixel of the line.
struct TcxPCLineCursor {
  int Start = 0;
  int Step = 1;
  int Limit = 0;
  int Gap = 0;
  int MinVisiblePart = 0;
};

struct TcxPCPlacedLine {
  int LastPlaced = -1;
  // Every placed tab shows at least its minimum visible part and the line's last tab was
  // reached.
  bool Fits = true;
  // The last placed tab ends within the line.
  bool LastTabFullyShown = true;
};

// Gives tabs AFirst..ALast their along-line coordinate (the low one, so the far edge in
// reverse order) in APositions, until a tab's successor would start past the limit.
TcxPCPlacedLine PlaceTabLine(const TcxPCLineCursor& ACursor, const std::vector<int>& AExtents, int AFirst, int ALast,
                             std::vector<int>& APositions);

// The length of tabs AFirst..ALast laid side by side with their gaps.
int TabLineLength(const std::vector<int>& AExtents, int AFirst, int ALast, int AGap);

// The line of each tab, filled greedily in order. A tab as long as the line or longer
// takes a line of its own, cut to the line's length when ACutLongTabs; with ABalance each
// run of shorter tabs between long ones that spans several lines is balanced.
std::vector<int> DistributeTabsToLines(std::vector<int>& AExtents, int ALineLength, int AGap, bool ACutLongTabs,
                                       bool ABalance);

// Moves tabs from the ends of lines to the starts of the next ones so that the largest
// free space of any line is smallest; among equal results the one that moves fewest tabs
// wins. ABounds holds the greedy fill of consecutive lines.
void BalanceLines(const std::vector<int>& AExtents, int ALineLength, int AGap, TcxPCLineIndexBoundsArray& ABounds);

// The bounds of the lines of ALines (line numbers of consecutive tabs, from 0).
TcxPCLineIndexBoundsArray LineBoundsOf(const std::vector<int>& ALines);

// Shares each line's free space among its tabs in proportion to their widths; the last
// tab of a line takes what integer division leaves.
void StretchLines(std::vector<int>& AWidths, const TcxPCLineIndexBoundsArray& ABounds, int ALineLength, int AGap);
