// Forms of standard controls on the headless back end and the manual clock, driven by
// injected input.
#pragma once

#include "platform/core/encoding.h"
#include "platform/core/stringlist.h"
#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/winctrls.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace stdtest {

using testsupport::ScreenRect;
using TShot = testsupport::TScreenShot;

using StdTest = testsupport::THeadlessTest;

}  // namespace stdtest
