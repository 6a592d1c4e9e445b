// Where Qt's own diagnostic messages go. The program prints nothing unless asked, so Qt's
// debug, info and warning messages (notes about the session's environment, for instance)
// reach only the diagnostic log when it is on; critical and fatal ones, which explain why the
// program cannot go on (no display, no platform plugin), also still go to standard error.
#pragma once

namespace velmora {

// Installs the routing for the rest of the process. Call before the application object.
void RouteQtMessages();

}  // namespace velmora
