// Screenshots of the tab control in each style and orientation.
#include "framed_fixture.h"

#include "framed/rztabs.h"
#include "platform/core/formres.h"

namespace framedtest {
namespace {

class TabShotTest : public FramedTest {};

TEST_F(TabShotTest, Explore) {
  TForm* f = NewForm(50, 50, 700, 700);
  f->SetColor(clBtnFace);
  int k = 0;
  std::vector<TRzPageControl*> all;
  for (int st = 0; st < 6; ++st)
    for (int o = 0; o < 4; ++o) {
      auto* pc = Add<TRzPageControl>(f, 5 + o * 170, 5 + st * 110, 160, 100);
      pc->SetTabStyle(static_cast<TRzTabStyle>(st));
      pc->SetTabOrientation(static_cast<TRzTabOrientation>(o));
      if (o % 2 == 1) pc->SetTextOrientation(orVertical);
      for (const char* cap : {"&Gen", "Fld", "Other"}) {
        auto* s = new TRzTabSheet(f);
        s->SetPageControl(pc);
        s->SetCaption(cap);
      }
      pc->SetActivePageIndex(1);
      all.push_back(pc);
      ++k;
    }
  ShowActive(f);
  ASSERT_TRUE(HeadlessBackend().SaveWindowPng(f->Handle(), "/tmp/h23/explore.png"));
}

}  // namespace
}  // namespace framedtest
