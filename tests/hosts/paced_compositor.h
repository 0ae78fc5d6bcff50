#pragma once
// A compositor that waits for its refresh, for test hosts under a system whose DwmFlush returns at once.

#include <windows.h>

namespace pelmot_host {

/// Makes the module's calls of DwmFlush wait for the next refresh of a display running at `refresh_hz`,
/// as a real compositor's wait does, by pointing the module's import of DwmFlush at a paced one. All
/// paced modules share one refresh; a rate of 0 makes the wait return at once again, as this system's
/// does. False when the module imports no DwmFlush.
bool pace_compositor(HMODULE module, double refresh_hz);

} // namespace pelmot_host
