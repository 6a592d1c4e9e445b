#include "modules/kespcommon.h"

#include <array>

#include "base/ascii_text.h"
#include "base/command_line.h"
#include "base/errors.h"
#include "base/paths.h"
#include "system/process_environment.h"
#include "system/secure_random.h"
#include "system/version.h"

namespace velmora {
namespace {

std::string EnvironmentValueAnyCase(std::span<const std::string> environment,
                                    std::string_view name) {
  for (const std::string& entry : environment) {
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos &&
        EqualsIgnoringAsciiCase(std::string_view(entry).substr(0, equals), name)) {
      return entry.substr(equals + 1);
    }
  }
  return {};
}

struct KespCommonState {
  TKespSettings Settings;
  std::string VersionText;
  std::string Password;
};

KespCommonState& State() {
  static KespCommonState state;
  return state;
}

}  // namespace

std::string BaseDirectoryFrom(std::span<const std::string> arguments,
                              std::span<const std::string> environment,
                              std::string_view executablePath, std::string_view separator) {
  std::string value = ReadCommandLineOption(arguments, "kespbasedir", "", "");
  if (!value.empty()) {
    return value;
  }
  value = EnvironmentValueAnyCase(environment, "kespbasedir");
  if (!value.empty()) {
    return value;
  }
  std::string_view folder = FolderPart(executablePath);
  if (EqualsIgnoringAsciiCase(LastComponent(folder), "scripts")) {
    folder = FolderPart(folder);
  }
  if (EqualsIgnoringAsciiCase(LastComponent(folder), "dlls")) {
    folder = FolderPart(folder);
  }
  std::string result(folder);
  if (!result.empty() && !result.ends_with('\\') && !result.ends_with('/')) {
    result += separator;
  }
  return result;
}

std::string BaseDirectory() {
  return BaseDirectoryFrom(ProcessArguments(), EnvironmentEntries(), ExecutablePath(),
                           PathSeparator);
}

TKespSettings DefaultKespSettings(std::string_view baseDirectory) {
  TKespSettings settings;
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

void StartUpKespCommon() {
  KespCommonState& state = State();
  state.Settings = TKespSettings{};
  state.VersionText = ApplicationVersion("");
  state.Settings = DefaultKespSettings(BaseDirectory());
  state.Password = RandomPassword(KespPasswordLength);
}

void ShutDownKespCommon() noexcept {
  KespCommonState& state = State();
  WipeSecret(state.Password.data(), state.Password.size());
  state.Password.clear();
  state.Password.shrink_to_fit();
  state.Settings = TKespSettings{};
  state.VersionText.clear();
}

const TKespSettings& KespSettings() noexcept {
  return State().Settings;
}
const std::string& KespApplicationVersion() noexcept {
  return State().VersionText;
}
const std::string& KespPassword() noexcept {
  return State().Password;
}

}  // namespace velmora
