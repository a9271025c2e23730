// SPDX-License-Identifier: MIT
#pragma once

namespace zelo {

class HAUPT;

// Start-up: creates the single main window, loads it and shows it centred on
// the screen with the focus on "DOWN". SIGTERM, SIGINT and SIGHUP end the
// program as "End" does. Returns the window, which deletes itself when
// closed.
HAUPT *Module1_Main();

} // namespace zelo
