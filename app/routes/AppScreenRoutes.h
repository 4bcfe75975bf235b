#pragma once
// Fills every screen route with the app's real screens: the application does it at
// start-up, and tests that follow the reader from one subsystem's screen into
// another's do it in their set-up. Main queue only.
namespace AppScreenRoutes {
void install();
}
