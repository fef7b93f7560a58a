// The clipboard: text formats made from one another with Chinese text, several formats at
// once, registered formats, ownership; and the global memory blocks behind it.
#include "fixture.h"

#include "platform/core/encoding.h"

#include <cstring>
#include <functional>
#include <string>

using namespace wintest;

namespace {

// The clipboard wants moveable memory, whose handle is not an address, hence the lock around the
// copy. The size must count the terminator when data is text. A block accepted by SetClipboardData
// belongs to the clipboard, so callers do not free it.
HGLOBAL Block(const void* data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
  std::memcpy(GlobalLock(h), data, size);
  GlobalUnlock(h);
  return h;
}

AnsiString ReadAnsi(UINT format) {
  HANDLE h = GetClipboardData(format);
  if (!h) return "<none>";
  AnsiString s(static_cast<const char*>(GlobalLock(h)));
  GlobalUnlock(h);
  return s;
}

WideString ReadWide() {
  HANDLE h = GetClipboardData(CF_UNICODETEXT);
  if (!h) return u"<none>";
  WideString s(static_cast<const char16_t*>(GlobalLock(h)));
  GlobalUnlock(h);
  return s;
}

}  // namespace

class WinClipboardTest : public WinTest {};

TEST_F(WinClipboardTest, TextFormatsAreMadeFromOneAnotherInCodePage936) {
  HWND w = Top("W", Bounds(0, 0, 10, 10), WS_POPUP);
  AnsiString gbk = WideToAnsi(u"张三 13800138000");
  ASSERT_TRUE(OpenClipboard(w));
  EmptyClipboard();
  // The extra byte is the terminator that readers of the block rely on to find the end.
  SetClipboardData(CF_TEXT, Block(gbk.c_str(), gbk.size() + 1));
  EXPECT_EQ(ReadWide(), u"张三 13800138000");
  EXPECT_EQ(ReadAnsi(CF_OEMTEXT), gbk);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));

  WideString wide = u"李四，北京";
  ASSERT_TRUE(OpenClipboard(w));
  EmptyClipboard();
  // The size is in bytes: five characters and a terminator, two bytes each, make 12.
  SetClipboardData(CF_UNICODETEXT, Block(wide.c_str(), (wide.size() + 1) * 2));
  EXPECT_EQ(AnsiToWide(ReadAnsi(CF_TEXT)), wide);
  // the formats set come first, then the ones made from them
  std::vector<UINT> formats;
  // Zero starts the enumeration and also ends it; each format returned is passed back to get the
  // next.
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) formats.push_back(f);
  EXPECT_EQ(formats, (std::vector<UINT>{CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT, CF_LOCALE}));
  CloseClipboard();
}

TEST_F(WinClipboardTest, SeveralFormatsRegisteredNamesAndOwnership) {
  HWND a = Top("A", Bounds(0, 0, 10, 10), WS_POPUP);
  HWND b = Top("B", Bounds(0, 0, 10, 10), WS_POPUP);
  UINT grid = RegisterClipboardFormatA("GridRows");
  UINT csv = RegisterClipboardFormatA("Csv");
  // Registered formats are numbered from 0xC000, apart from the predefined ones.
  EXPECT_GE(grid, 0xC000u);
  EXPECT_NE(grid, csv);
  // Names are matched without regard to case, so this returns the first registration.
  EXPECT_EQ(RegisterClipboardFormatA("gridrows"), grid);
  char name[32];
  // The result is the length without the terminator.
  EXPECT_EQ(GetClipboardFormatNameA(csv, name, sizeof name), 3);
  EXPECT_STREQ(name, "Csv");
  // Predefined formats have no registered name, which gives 0.
  EXPECT_EQ(GetClipboardFormatNameA(CF_TEXT, name, sizeof name), 0);

  ASSERT_TRUE(OpenClipboard(a));
  EXPECT_FALSE(OpenClipboard(b));  // open elsewhere
  // Emptying makes the window that opened the clipboard its owner, which the GetClipboardOwner
  // check below depends on.
  EmptyClipboard();
  // Binary data without a terminator, so the size read back later is exactly 2.
  SetClipboardData(grid, Block("\x01\x02", 2));
  SetClipboardData(csv, Block("a;b", 4));
  SetClipboardData(CF_TEXT, Block("a\tb", 4));
  CloseClipboard();
  EXPECT_EQ(GetClipboardOwner(), a);
  EXPECT_EQ(CountClipboardFormats(), 6);          // three set, two text forms and the locale made
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // not open
  ASSERT_TRUE(OpenClipboard(b));
  EXPECT_EQ(GlobalSize(GetClipboardData(grid)), 2u);
  EXPECT_EQ(ReadAnsi(csv), "a;b");
  Watch({WM_DESTROYCLIPBOARD});
  // The previous owner, A, is told that its data is gone, and B becomes the owner.
  EmptyClipboard();
  EXPECT_EQ(Log(), (std::vector<std::string>{"A " + std::to_string(WM_DESTROYCLIPBOARD)}));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  CloseClipboard();
  EXPECT_EQ(GetClipboardOwner(), b);
}

TEST_F(WinClipboardTest, DelayedRenderingAsksTheOwner) {
  HWND w = Top("W", Bounds(0, 0, 10, 10), WS_POPUP);
  On(w, [](HWND, UINT m, WPARAM f, LPARAM, LRESULT&) {
    // The owner supplies the data without opening the clipboard, since the reader already has it
    // open.
    if (m == WM_RENDERFORMAT && f == CF_TEXT) SetClipboardData(CF_TEXT, Block("late", 5));
    return false;
  });
  OpenClipboard(w);
  EmptyClipboard();
  // Null data promises the format; the owner is asked for it when somebody reads it.
  SetClipboardData(CF_TEXT, nullptr);
  CloseClipboard();
  OpenClipboard(nullptr);
  EXPECT_EQ(ReadAnsi(CF_TEXT), "late");
  CloseClipboard();
}

TEST_F(WinClipboardTest, GlobalMemoryGrowsZeroedAndGuardsLockedAndFixedBlocks) {
  HGLOBAL m = GlobalAlloc(GHND, 4);
  ASSERT_NE(m, nullptr);
  auto* p = static_cast<unsigned char*>(GlobalLock(m));
  EXPECT_EQ(GlobalFlags(m) & GMEM_LOCKCOUNT, 1u);
  p[0] = 7;
  // a locked moveable block does not move unless allowed to
  EXPECT_EQ(GlobalReAlloc(m, 1 << 20, GMEM_ZEROINIT), nullptr);
  // FALSE here means that the lock count has reached zero, not that the call failed.
  EXPECT_FALSE(GlobalUnlock(m));
  HGLOBAL grown = GlobalReAlloc(m, 1 << 20, GMEM_ZEROINIT);
  // A moveable block keeps its handle while its memory may move, so the pointer is fetched again
  // below.
  ASSERT_EQ(grown, m);
  p = static_cast<unsigned char*>(GlobalLock(m));
  EXPECT_EQ(p[0], 7);
  // The last byte of the 1,048,576 lies in the added part, which GMEM_ZEROINIT clears.
  EXPECT_EQ(p[(1 << 20) - 1], 0);
  EXPECT_EQ(GlobalSize(m), static_cast<size_t>(1 << 20));
  GlobalUnlock(m);
  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(m), nullptr);
  EXPECT_EQ(GlobalFree(m), m);  // freed twice: refused, not a crash
  EXPECT_EQ(GlobalSize(m), 0u);

  HGLOBAL fixed = GlobalAlloc(GPTR, 8);
  EXPECT_EQ(GlobalLock(fixed), static_cast<void*>(fixed));  // a fixed block is its address
  // Growth that would need a move is refused without GMEM_MOVEABLE, and the old block remains
  // valid for the next call.
  EXPECT_EQ(GlobalReAlloc(fixed, 1 << 20, 0), nullptr);
  HGLOBAL moved = GlobalReAlloc(fixed, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalSize(moved), static_cast<size_t>(1 << 20));
  GlobalFree(moved);
}

// A block's bytes held for a reader beyond the block (the desktop's transfer, a workbook's
// paste) stay as they were however the block ends or changes: freed, emptied or replaced
// on the clipboard, grown in place or moved; a block that goes on keeps its bytes.
TEST_F(WinClipboardTest, HeldBytesOutliveTheirBlockHoweverItEnds) {
  const std::string text = "张三\t138\r\n";
  // One way for a block to end or change. onClipboard hands the block to the clipboard first;
  // goesOn says that the handle is still usable afterwards and has to be checked and freed here.
  struct TWay {
    const char* name;
    UINT flags;
    bool onClipboard, goesOn;
    // Takes the handle by reference because a reallocation can return a different one.
    std::function<void(HGLOBAL&)> End;
  };
  const TWay ways[] = {
      {"freed", GMEM_MOVEABLE, false, false, [](HGLOBAL& h) { EXPECT_EQ(GlobalFree(h), nullptr); }},
      {"grown", GMEM_MOVEABLE, false, true, [](HGLOBAL& h) { h = GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT); }},
      {"fixed, moved", GMEM_FIXED, false, true,
       [](HGLOBAL& h) { h = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT); }},
      {"emptied from the clipboard", GMEM_MOVEABLE, true, false,
       [](HGLOBAL&) {
         ASSERT_TRUE(OpenClipboard(nullptr));
         EmptyClipboard();
         CloseClipboard();
       }},
      {"replaced on the clipboard", GMEM_MOVEABLE, true, false,
       [](HGLOBAL&) {
         ASSERT_TRUE(OpenClipboard(nullptr));
         // Set without emptying first, so just this format's old block is replaced.
         SetClipboardData(CF_TEXT, Block("x", 2));
         CloseClipboard();
       }},
  };
  for (const TWay& w : ways) {
    SCOPED_TRACE(w.name);
    HGLOBAL h = GlobalAlloc(w.flags, text.size() + 1);
    std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    if (w.onClipboard) {
      ASSERT_TRUE(OpenClipboard(nullptr));
      EmptyClipboard();
      SetClipboardData(CF_TEXT, h);
      CloseClipboard();
    }
    // Taken before End runs and kept until the iteration finishes, so the later comparison reads
    // bytes whose block may already be gone.
    const TGlobalBytes held = ShareGlobalMemory(h);
    ASSERT_NE(held.Data, nullptr);
    EXPECT_EQ(held.Size, text.size() + 1);
    w.End(h);
    EXPECT_EQ(std::string(held.Data), text);
    // The other ways leave h without a block of its own, so it must not be locked or freed again.
    if (!w.goesOn) continue;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(h))), text);
    EXPECT_EQ(GlobalSize(h), static_cast<size_t>(1 << 20));
    GlobalUnlock(h);
    GlobalFree(h);
  }
  EXPECT_EQ(ShareGlobalMemory(nullptr).Data, nullptr);
  HGLOBAL gone = GlobalAlloc(GMEM_MOVEABLE, 4);
  GlobalFree(gone);
  EXPECT_EQ(ShareGlobalMemory(gone).Hold, nullptr) << "a freed handle holds nothing";
}
