// The table of registered units: step order whatever the order of registration, nested
// starts, reverse exit, and a start-up that fails half way.
#include "platform/core/exceptions.h"
#include "platform/core/units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;
bool g_failThird = false;

// Registered out of order on purpose: the table orders them by step, then order.
const TUnitRegistration kThird({12, 1}, {"third",
                                         [] {
                                           if (g_failThird) throw Exception("third failed");
                                           g_log.push_back("start third");
                                         },
                                         [] { g_log.push_back("end third"); }});
const TUnitRegistration kFirst({1},
                               {"first", [] { g_log.push_back("start first"); }, [] { g_log.push_back("end first"); }});
const TUnitRegistration kSecond({12, 0}, {"second", nullptr, [] { g_log.push_back("end second"); }});

TEST(RegisteredUnits, StartInStepOrderOnceAndEndInReverse) {
  EXPECT_EQ(RegisteredUnitNames(), (std::vector<std::string>{"first", "second", "third"}));
  g_log.clear();
  std::vector<std::string> trace;
  SetRegisteredUnitTrace(
      [&](const char* Unit, bool Starting) { trace.push_back((Starting ? "+" : "-") + std::string(Unit)); });
  StartRegisteredUnits();
  StartRegisteredUnits();  // nested: nothing runs again
  EXPECT_EQ(g_log, (std::vector<std::string>{"start first", "start third"}));
  FinishRegisteredUnits();
  EXPECT_EQ(g_log.size(), 2u) << "the inner finish must not end the units";
  FinishRegisteredUnits();
  FinishRegisteredUnits();  // unbalanced: nothing
  SetRegisteredUnitTrace(nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"start first", "start third", "end third", "end second", "end first"}));
  EXPECT_EQ(trace, (std::vector<std::string>{"+first", "+second", "+third", "-third", "-second", "-first"}));
}

TEST(RegisteredUnits, AStartUpThatFailsEndsTheUnitsStartedBeforeIt) {
  g_log.clear();
  g_failThird = true;
  EXPECT_THROW(StartRegisteredUnits(), Exception);
  g_failThird = false;
  EXPECT_EQ(g_log, (std::vector<std::string>{"start first", "end second", "end first"}));
  // The table is back to not started: a later start runs every unit.
  g_log.clear();
  StartRegisteredUnits();
  FinishRegisteredUnits();
  EXPECT_EQ(g_log.front(), "start first");
  EXPECT_EQ(g_log.back(), "end first");
}

}  // namespace
