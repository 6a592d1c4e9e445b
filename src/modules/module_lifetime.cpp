#include "modules/module_lifetime.h"

#include <array>

#include "modules/kespcommon.h"
#include "modules/nuvlogging.h"
#include "modules/ukespcrypto.h"
#include "modules/ukespnotifications.h"
#include "system/language.h"

namespace velmora {
namespace {

struct ModuleSteps {
  void (*startUp)();
  void (*shutDown)() noexcept;
};

void NothingToStart() {}
void NothingToRelease() noexcept {}

// Used modules first. The HTTP helpers hold constants only; the crypto module's data is
// static, so only its shut-down has work to do.
constexpr std::array<ModuleSteps, 6> Modules = {{
    {&StartUpLanguage, &ShutDownLanguage},
    {&StartUpKespCommon, &ShutDownKespCommon},
    {[] { StartUpNuvLogging(); }, &ShutDownNuvLogging},
    {&NothingToStart, &NothingToRelease},
    {&NothingToStart, &ShutDownCrypto},
    {&StartUpNotifications, &ShutDownNotifications},
}};

void ShutDownFirst(std::size_t count) noexcept {
  while (count > 0) {
    --count;
    Modules[count].shutDown();
  }
}

}  // namespace

ModuleLifetime::ModuleLifetime() {
  std::size_t started = 0;
  try {
    for (; started < Modules.size(); ++started) {
      Modules[started].startUp();
    }
  } catch (...) {
    // The destructor will not run for a half-made guard, so undo what did start.
    ShutDownFirst(started);
    throw;
  }
}

ModuleLifetime::~ModuleLifetime() {
  ShutDownFirst(Modules.size());
}

}  // namespace velmora
