// The advice that follows Qt's failure to find a platform plug-in.
#include "ui/qt/qt_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(PluginPackage, NamesThePackageOfAKnownPluginOnly) {
  struct Case {
    std::string Cause;
    std::string Told;
  };
  const std::string notFound = "Could not find the Qt platform plugin ";
  const Case cases[] = {
      {notFound + "\"wayland\" in \"\"",
       notFound + "\"wayland\" in \"\" (install the package qt6-wayland)"},
      {notFound + "\"wayland-egl\" in \"/opt/p\"",
       notFound + "\"wayland-egl\" in \"/opt/p\" (install the package qt6-wayland)"},
      {notFound + "\"xcb\" in \"\"", notFound + "\"xcb\" in \"\" (install the package libqt6gui6)"},
      // A name that only starts like a known one, a plug-in of no known package, a text cut
      // before the name's end, and every other failure stay as Qt said them.
      {notFound + "\"waylandx\" in \"\"", notFound + "\"waylandx\" in \"\""},
      {notFound + "\"eglfs\" in \"\"", notFound + "\"eglfs\" in \"\""},
      {notFound + "\"wayland", notFound + "\"wayland"},
      {"could not connect to display :5", "could not connect to display :5"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Cause);
    EXPECT_EQ(WithPluginPackage(c.Cause), c.Told);
  }
}

}  // namespace
}  // namespace velmora
