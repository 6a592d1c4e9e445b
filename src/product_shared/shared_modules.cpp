#include "product_shared/shared_modules.h"

#include <array>

#include "product_shared/console_log_lines.h"
#include "product_shared/crypto_state.h"
#include "product_shared/default_settings.h"
#include "product_shared/language.h"
#include "product_shared/progress_notifications.h"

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
    {&StartUpDefaultSettings, &ShutDownDefaultSettings},
    {[] { StartUpConsoleLogLines(); }, &ShutDownConsoleLogLines},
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

SharedModulesLifetime::SharedModulesLifetime() {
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

SharedModulesLifetime::~SharedModulesLifetime() {
  ShutDownFirst(Modules.size());
}

}  // namespace velmora
