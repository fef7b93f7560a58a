// Fifty sessions of the contact book on a real X server, as a user has them: the book
// enciphered, the password typed, a contact added through the edit dialog, the window
// closed. The display library's wake-up once ended a session in about five with an X
// error (the book then stayed plain on disk); here no X error comes, and every contact
// added is in the book at the end.
#include "xvfb_fixture.h"

#include "platform/host/sdl_x11.h"

#include <algorithm>

namespace apptest {
namespace {

class StressXvfb : public XvfbTest {};

// The key Key1234 as typed: 1234, 5678, 0012.
const char* const kTypedKey[] = {"1", "2", "3", "4", "5", "6", "7", "8", "0", "0", "1", "2"};

TEST_F(StressXvfb, FiftySessionsKeepEveryContactWithoutAnXError) {
  MakeDatabase();
  EncipherBook(Key1234());
  const int errors = X11ErrorCount();
  std::vector<AnsiString> added;
  for (int session = 0; session < 50; ++session) {
    SCOPED_TRACE(::testing::Message() << "session " << session);
    if (session) RestartOnDesktop();
    const std::string name =
        std::string("xs") + static_cast<char>('a' + session / 26) + static_cast<char>('a' + session % 26);
    Tfrm_pass* pass = nullptr;
    RunSteps({{[&] {
                 return (pass = Up<Tfrm_pass>()) && ShownOnDesktop(pass) && HasKeyboard(pass) &&
                        GetFocus() == pass->Edit1->Handle();
               },
               [] {
                 for (const char* k : kTypedKey) Tap(k);
                 Tap("Return");
               }}});
    ASSERT_TRUE(Start());
    StopSteps();
    ASSERT_TRUE(PumpUntil([] { return frm_main && ShownOnDesktop(frm_main) && HasKeyboard(frm_main); }, 20000));
    Tfrm_edit* edit = nullptr;
    RunSteps({{[&] {
                 return (edit = Up<Tfrm_edit>()) && ShownOnDesktop(edit) && HasKeyboard(edit) &&
                        GetFocus() == edit->DBEdt_name->Handle();
               },
               [&] {
                 for (char c : name) Tap(std::string(1, c).c_str());
               }},
              {[&] { return edit->DBEdt_name->Text() == AnsiString(name); }, [&] { Press(edit->btn_ok); }}});
    TapWith("Control_L", "n");
    ASSERT_TRUE(PumpUntil([&] { return Steps().empty() && !Up<Tfrm_edit>(); }, 20000));
    StopSteps();
    added.push_back(name);
    const std::vector<AnsiString> listed = Names();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), AnsiString(name)), 1) << "the new contact is listed";
    frm_main->Close();
    EXPECT_FALSE(FileExists(DbFile())) << "the plain book stayed on disk";
    ASSERT_EQ(X11ErrorCount(), errors) << LastX11Error();
  }
  EXPECT_TRUE(messages.empty()) << AnsiToUtf8(messages.front());
  ASSERT_TRUE(DecipherFile(DatFile(), DbFile(), Key1234()));
  EXPECT_EQ(Count("1=1"), static_cast<int>(kContacts.size() + added.size()));
  for (const AnsiString& n : added) EXPECT_EQ(Count("姓名='" + n + "'"), 1) << n;
}

}  // namespace
}  // namespace apptest
