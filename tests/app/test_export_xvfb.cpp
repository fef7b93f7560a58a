// The grid's export on the desktop back end (run under Xvfb by CTest with
// BRISQUELL_SDL_SMOKE set, the server's request limit lowered to 4 MB): the copy it leaves
// on the desktop's clipboard, as another X program reads it.
#include "xvfb_fixture.h"

#include "platform/core/encoding.h"
#include "platform/host/x11_clipboard.h"
#include "platform/vcl/clipbrd.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace apptest {
namespace {

class ExportXvfb : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!*BRISQUELL_XCLIP) GTEST_SKIP() << "xclip is not installed";
    // The workbook goes to a desktop's opener that does nothing.
    const std::string bin = HostPath(Dir() + "bin");
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    if (!oldPath_.empty()) setenv("PATH", oldPath_.c_str(), 1);
    XvfbTest::TearDown();
  }
  std::string oldPath_;
};

// What another program reads of the desktop's clipboard (xclip, run to its end, or given
// up on after a while: an owner that does not answer keeps it waiting for ever).
std::string ReadDesktopClipboard() {
  std::string text;
  const std::string seconds = std::to_string(testsupport::Patience(30000) / 1000);
  FILE* p = popen(("timeout " + seconds + " " + BRISQUELL_XCLIP + " -o -selection clipboard").c_str(), "r");
  if (!p) return "<not started>";
  char buffer[1 << 16];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
  return pclose(p) == 0 ? text : "<failed>";
}

// The desktop's form of our text: UTF-8, CR LF a bare line feed.
std::string DesktopForm(const AnsiString& Text) {
  const std::string utf8 = AnsiToUtf8(Text);
  std::string out;
  out.reserve(utf8.size());
  size_t from = 0;
  for (size_t at; (at = utf8.find("\r\n", from)) != std::string::npos; from = at + 1) out.append(utf8, from, at - from);
  return out.append(utf8, from, std::string::npos);
}

// The grid's copy went to the desktop through SDL, which the X server refused past its
// request limit ("X error: BadLength"): an export of more than about 280,000 contacts left
// the desktop's clipboard holding the copy before, and nobody was told. A book whose copy
// goes in one request and one whose copy is past the limit: another program reads each
// whole, as the grid's export made it.
TEST_F(ExportXvfb, AnotherProgramReadsTheGridsCopyWhole) {
  const size_t limit = TX11Clipboard([] {}).PropertyLimit();
  if (limit > (size_t(4) << 20)) GTEST_SKIP() << "the server takes " << limit << " bytes a request; CTest lowers it";
  // Contacts whose unit is as long as its column holds, so that some thousands pass the
  // limit (some 150 bytes a line on the desktop).
  std::vector<AnsiString> large;
  const AnsiString unit = "北京市海淀区某某科技股份有限公司第" + AnsiString(70, '7') + "分部";
  const int count = static_cast<int>(limit / 150) + 100;
  for (int i = 0; i < count; ++i)
    large.push_back(
        Format("insert into book (姓名, 号码1, 单位) values ('联系人%.6d', '138%.8d', '%s')", {i, i, unit}));
  MakeDatabase();
  for (const bool pastTheLimit : {false, true}) {
    SCOPED_TRACE(pastTheLimit ? "past the limit" : "within it");
    if (pastTheLimit) {
      RestartOnDesktop();
      Execute(large);
    }
    ASSERT_TRUE(Start());
    Search(u8"");
    frm_main->Excel1Click(nullptr);
    const std::string copy = DesktopForm(Clipboard()->AsText());
    ASSERT_EQ(copy.size() > limit, pastTheLimit) << copy.size();
    const std::string read = ReadDesktopClipboard();
    EXPECT_EQ(read.size(), copy.size());
    EXPECT_TRUE(read == copy) << read.substr(0, 200);
  }
}

}  // namespace
}  // namespace apptest
