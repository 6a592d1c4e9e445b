// Where Qt's own diagnostic messages go. The program prints nothing unless asked, so Qt's
// debug, info and warning messages (notes about the session's environment, for instance)
// reach only the diagnostic log when it is on; critical and fatal ones also still go to
// standard error.
//
// The failures of the display are told as one line of the program's own instead of Qt's
// advice: the first warning of a platform that cannot start (a display that cannot be
// connected to, a platform plugin that is missing) is kept for that line; when no platform at
// all can start, the program ends with status 2 instead of an abort; and a display lost during
// the run is named and ends the program with status 1, as Qt itself would end it.
#pragma once

#include <string>

#include "ui/window_entry.h"

namespace velmora {

// Installs the routing for the rest of the process. Call before the application object.
void RouteQtMessages();

// The first warning of Qt's platform start ("could not connect to display :5", say); empty
// when there was none. A plug-in that Qt could not find is followed by the Debian package
// that provides it.
std::string PlatformFailureCause();

// `cause`, and when it is Qt's "Could not find the Qt platform plugin" for a plug-in of a known
// package, the package to install.
std::string WithPluginPackage(std::string cause);

}  // namespace velmora
