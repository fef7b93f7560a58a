// A started library on a shown form, the mouse as a user moves it, and screen pictures
// taken once they show what a test waits for.
#pragma once

#include "tests/support/gui/started.h"

namespace cxtest {

class TLibraryTest : public testsupport::TStartedFormTest {};

}  // namespace cxtest
