#include "product_shared/default_settings.h"

#include <array>

#include "base/errors.h"
#include "base/paths.h"
#include "system/base_directory.h"
#include "system/secure_random.h"
#include "system/version.h"

namespace velmora {
namespace {

struct DefaultSettingsState {
  SharedSettings Settings;
  std::string VersionText;
  std::string Password;
};

DefaultSettingsState& State() {
  static DefaultSettingsState state;
  return state;
}

}  // namespace

SharedSettings DefaultSharedSettings(std::string_view baseDirectory) {
  SharedSettings settings;
  settings.ConfigFolder = JoinPath({baseDirectory, "conf.d"}, false, PathSeparator);
  settings.SslFolder = JoinPath({baseDirectory, "ssl"}, false, PathSeparator);
  settings.Port = 8088;
  settings.Count5 = 10;
  settings.Number23 = 0;
  settings.Environment = "PROD";
  settings.Flag18 = true;
  settings.DevelopmentFolder = "C:\\kespdev";
  settings.UpdateCheckUrl = "https://updates.velmora.example/check_update_result_update.json";
  settings.PackageListUrl = "https://www.velmora.example/store/packages_list";
  settings.ReleaseHistoryUrl = "https://www.velmora.example/kesp/history_release.json";
  settings.AgentListUrlTemplate =
      "https://www.velmora.example/kesp/releases/kesp-{{full_version}}/kesp_agent_list.json";
  settings.Number2 = 0;
  settings.List3.clear();
  settings.Text24.clear();
  return settings;
}

std::string RandomPassword(std::size_t length) {
  static constexpr std::string_view Alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
      "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  // Bytes at or above the largest multiple of the alphabet's size are redrawn, so every
  // character is equally likely.
  constexpr unsigned Limit = 256U - 256U % Alphabet.size();
  std::string password;
  password.reserve(length);
  std::array<unsigned char, 64> bytes{};
  while (password.size() < length) {
    if (!FillSecureRandom(bytes)) {
      WipeSecret(bytes.data(), bytes.size());
      WipeSecret(password.data(), password.size());
      throw Exception("The random generator could not provide a password.");
    }
    for (const unsigned char byte : bytes) {
      if (byte < Limit && password.size() < length) {
        password += Alphabet[byte % Alphabet.size()];
      }
    }
  }
  WipeSecret(bytes.data(), bytes.size());
  return password;
}

void StartUpDefaultSettings() {
  DefaultSettingsState& state = State();
  state.Settings = SharedSettings{};
  state.VersionText = ApplicationVersion("");
  state.Settings = DefaultSharedSettings(BaseDirectory());
  state.Password = RandomPassword(StartUpPasswordLength);
}

void ShutDownDefaultSettings() noexcept {
  DefaultSettingsState& state = State();
  WipeSecret(state.Password.data(), state.Password.size());
  state.Password.clear();
  state.Password.shrink_to_fit();
  state.Settings = SharedSettings{};
  state.VersionText.clear();
}

const SharedSettings& CurrentSharedSettings() noexcept {
  return State().Settings;
}
const std::string& StartUpVersionText() noexcept {
  return State().VersionText;
}
const std::string& StartUpPassword() noexcept {
  return State().Password;
}

}  // namespace velmora
