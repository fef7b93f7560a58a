// What the user copied, at the close of the real program (started on an X server of the
// test's own, its book enciphered) beside a clipboard manager of the test's own: a
// contact's name (提取 > 姓名), a whole contact (全部信息) and the grid's text past the
// server's request limit (导出当前表格到Excel), each read by another program before the
// close or by none, the book closed by Ctrl+X or by SIGTERM as a logout sends it. The
// hand-over ran in the exit handlers: where no program had read the text, its first
// Chinese character was converted through a converter the exit handlers had closed, and
// the program died of SIGSEGV (14 of 14), the copy lost; with a manager that answered at
// once it lived four seconds more; with the server gone during it, it ended with status
// 1. Each run tells how long the program took from the close to its end.
#include "program_xvfb.h"

#include "tests/support/x11/xprogram.h"
#include "tests/support/x11/xselection.h"

#include <chrono>
#include <iostream>
#include <map>

namespace apptest {
namespace {

namespace fs = std::filesystem;

// Contacts enough that the grid's text (4.5 MB) passes the server's request limit (4 MB).
constexpr int kWide = 45000;

// What is copied, by the popup menu's keys (from its start; in the submenu from its end).
enum TCopy { kName, kAll, kGrid };
const TCopy kCopies[] = {kName, kAll, kGrid};
const char* CopyName(TCopy C) {
  static const char* const names[] = {"提取 > 姓名", "提取 > 全部信息", "导出当前表格到Excel"};
  return names[C];
}

// The clipboard manager at the close; or the server killed while a silent one is asked.
struct TManagerCase {
  const char* Why;
  TXManagerKind Kind;
  bool ServerKilled;
};
const TManagerCase kManagers[] = {
    {"a manager that keeps the text", TXManagerKind::kKeeps, false},
    {"a manager that refuses", TXManagerKind::kRefuses, false},
    {"a manager that never answers", TXManagerKind::kMute, false},
    {"a manager that answers slowly", TXManagerKind::kSlow, false},
    {"a manager that ends when asked", TXManagerKind::kEnds, false},
    {"the server killed during the hand-over", TXManagerKind::kMute, true},
};

class ClipboardCloseXvfb : public ProgramXvfbTest {
 protected:
  // The enciphered master books: one contact, and the wide one of the grid's text.
  static std::string MasterDir(bool Wide) {
    static std::map<bool, std::string> made;
    if (made.count(Wide)) return made[Wide];
    const std::string d = RunDir() + (Wide ? "/close-master-wide/" : "/close-master/");
    fs::create_directories(d);
    MakeEncipheredBook(d + "Callmere.mdb", [&](TADOConnection& con) {
      con.Execute(
          "insert into book (姓名, 号码1, 单位, py, fullpy) values ('欧阳锋', '13812345678', '白驼山庄', 'oyf', "
          "'ouyangfeng')");
      for (int i = 0; Wide && i < kWide; ++i)
        con.Execute("insert into book (姓名, 号码1, 单位, py, fullpy) values ('张" + IntToStr(i) + "', '" +
                    IntToStr(i) + "', '" + AnsiString(90, 'u') + "', 'z', 'zhang')");
    });
    return made[Wide] = d;
  }

  // The program directory as a user's, every group shown.
  void Prepare(bool Wide) {
    ClearDir();
    const std::string dir = HostPath(Dir());
    fs::copy_file(MasterDir(Wide) + "kvt.dat", dir + "kvt.dat");
    PlaceProgram();
    WriteIni("[Book]\nQ_All=1\nWidth=700\nHeight=500\nLeft=30\nTop=40\nGroup=0\n");
  }

  // From the menu's start 新增, 删除, 提取 (its items: the fields shown, 姓名 first, then
  // 全部信息 last), ..., 导入导出 (its first: the grid's export, four items).
  void CopyBy(TCopy C) {
    const int keys = C == kGrid ? -7 : -3, sub = C == kName ? 0 : C == kAll ? 1 : 4;
    ASSERT_NO_FATAL_FAILURE(Command(keys, sub, true));
    if (C == kAll) {
      // "已提取到剪贴板!"
      ASSERT_NE(NewWindowWithKeyboard(0), 0u) << Shown();
      x_->Tap("Return");
    }
    // The grid's text is the clipboard's (an empty one stands first while it is made) once
    // the workbook it was pasted into is opened.
    if (C == kGrid) {
      ASSERT_TRUE(testsupport::PollUntil([&] { return fs::exists(HostPath(Dir()) + "opener/xdg-open.called"); }, 60000))
          << Shown();
    }
    ASSERT_TRUE(HasKeyboard(kMainCaption)) << Shown();
  }
  // The text the program's copy offers, as another program reads it (once the copy is
  // the clipboard's: the grid's export takes a while).
  std::string ReadCopy(const std::string& Expected) {
    TXRequestor reader(server_->Display());
    std::string text;
    testsupport::PollUntil(
        [&] {
          const TXSelectionAnswer a = reader.Ask("CLIPBOARD", "UTF8_STRING", testsupport::Patience(5000));
          text = a.Answered ? a.Bytes : "";
          return a.Answered && !text.empty() && (Expected.empty() || text == Expected);
        },
        30000);
    return text;
  }
  // The book closed as the close does: enciphered, no plain copy beside it.
  void ExpectClosed() {
    const std::string dir = HostPath(Dir());
    EXPECT_FALSE(fs::exists(dir + "Callmere.mdb")) << "the book stayed in clear";
    EXPECT_FALSE(fs::exists(dir + "Callmere.mdb-journal"));
    ASSERT_TRUE(DecipherFile(DatFile(), DbFile(), Key1234()));
    EXPECT_EQ(Count("姓名='欧阳锋'"), 1);
  }
};

TEST_F(ClipboardCloseXvfb, TheCloseHandsTheCopyToTheClipboardManager) {
  int run = 0;
  for (const TCopy copy : kCopies) {
    // The text as the first run read it: what a manager is to keep where nobody read it.
    std::string expected = copy == kName ? reinterpret_cast<const char*>(u8"欧阳锋") : "";
    for (const bool readBefore : {true, false}) {
      for (const TManagerCase& m : kManagers) {
        // Ctrl+X and the logout's SIGTERM in turn.
        const bool byKeys = ++run % 2 == 1;
        SCOPED_TRACE(std::string(CopyName(copy)) + ", " + (readBefore ? "read before" : "read by nobody") + ", " +
                     m.Why + ", closed by " + (byKeys ? "Ctrl+X" : "SIGTERM"));
        Prepare(copy == kGrid);
        // The server's request limit lowered to 4 MB: the grid's text goes by pieces.
        ASSERT_NO_FATAL_FAILURE(Open({"-maxbigreqsize", "1"}));
        ASSERT_NO_FATAL_FAILURE(CopyBy(copy));
        // The reader goes before the server may.
        ASSERT_TRUE(
            testsupport::PollUntil([&] { return TXRequestor(server_->Display()).Owner("CLIPBOARD") != 0; }, 20000))
            << "nothing copied\n"
            << Shown();
        if (readBefore) {
          const std::string text = ReadCopy(expected);
          ASSERT_FALSE(text.empty()) << "the copy did not come\n" << Shown();
          if (!expected.empty()) {
            EXPECT_TRUE(text == expected) << text.substr(0, 80);
          }
          expected = text;
        }
        TXManager manager(m.Kind, server_->Display(), 200);
        ASSERT_TRUE(manager.Connected());
        const auto closedAt = std::chrono::steady_clock::now();
        if (byKeys) x_->Tap("x", "Control_L");
        else ASSERT_EQ(kill(pid_, SIGTERM), 0);
        if (m.ServerKilled) {
          ASSERT_TRUE(testsupport::PollUntil([&] { return manager.Asked() > 0; }, 30000)) << Log();
          x_->Close();
          server_->Kill();
        }
        ASSERT_NO_FATAL_FAILURE(AwaitExitSince(closedAt));
        ASSERT_NO_FATAL_FAILURE(ExpectClosed());
        EXPECT_EQ(manager.Asked(), 1);
        const std::string kept = manager.Kept();
        if (m.Kind == TXManagerKind::kKeeps) {
          EXPECT_EQ(kept.size(), expected.size());
          EXPECT_TRUE(kept == expected) << kept.substr(0, 80);
        } else if (m.Kind == TXManagerKind::kSlow && !m.ServerKilled) {
          // A slow manager still at work three seconds after the close loses the text,
          // whole: on a busy machine the grid's 4.5 MB may take it that long.
          EXPECT_TRUE(kept == expected || (copy == kGrid && kept.empty())) << kept.size() << " bytes kept";
        } else {
          EXPECT_EQ(kept, "");
        }
        Stop();
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace apptest
