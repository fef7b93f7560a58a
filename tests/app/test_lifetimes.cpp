// Every class the running contact book registers (the framework's, the grids', the
// framed controls', the auxiliary libraries' and its own) ended as a scope's end ends an
// object: its destructor, no Free.
#include "app_fixture.h"
#include "tests/support/gui/lifetimes.h"

#include <algorithm>

namespace apptest {
namespace {

TEST_F(AppTest, EveryRegisteredClassEndsAsAScopeEndsIt) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  const std::vector<std::string> ended = testsupport::EndEveryRegisteredClassAsAScopeWould();
  for (const char* expected :
       {"TDBGridEh", "TRzPanel", "TRzPageControl", "TMxPageControl", "TDBEditEh", "TClientDataSet"})
    EXPECT_NE(std::find(ended.begin(), ended.end(), expected), ended.end()) << expected;
  frm_main->Close();
}

}  // namespace
}  // namespace apptest
