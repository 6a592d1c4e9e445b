#include <cstdlib>
#include <string_view>

#include "product_shared/language.h"

namespace velmora {
namespace {

std::string_view EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

LanguageIdentifiers UserLanguageIdentifiers() {
  return LanguageIdentifiersFrom(EnvironmentValue("LC_ALL"), EnvironmentValue("LC_MESSAGES"),
                                 EnvironmentValue("LANG"));
}

}  // namespace velmora
