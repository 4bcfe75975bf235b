// Compiled into every test binary whose tests follow the reader from one subsystem's
// screen into another's: each test starts with the app's real screen routes.
#include "app/routes/AppScreenRoutes.h"
#include "tests/support/FolvaneTest.h"

namespace {
const bool kAppRoutesInstalled = (test::FolvaneTest::setScreenRoutesInstaller(&AppScreenRoutes::install), true);
}
