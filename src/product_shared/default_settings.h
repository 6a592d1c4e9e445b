// The default settings record of the product's shared modules and the values that this
// module's start-up fills: the settings, the application version text and a random password.
// The program reads none of them; the base directory they start from is system/base_directory.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Default settings of the product's shared modules. Fields whose use lies outside this program
// carry neutral names; their order, types and defaults are what other modules rely on.
struct SharedSettings {
  std::string Text1;
  double Number2 = 0;
  std::vector<std::string> List3;
  std::int32_t Port = 0;
  std::int32_t Count5 = 0;
  std::string Text6;
  std::string Text7;
  std::string Environment;
  std::string DevelopmentFolder;
  std::string ConfigFolder;
  std::string SslFolder;
  std::string Text12;
  std::string Text13;
  std::string Text14;
  std::string Text15;
  std::string Text16;
  std::string Text17;
  bool Flag18 = false;
  std::string UpdateCheckUrl;
  std::string PackageListUrl;
  std::string ReleaseHistoryUrl;
  std::string AgentListUrlTemplate;
  std::int32_t Number23 = 0;
  std::string Text24;
};

// The record with the defaults applied, `baseDirectory` giving the two sub-folders.
SharedSettings DefaultSharedSettings(std::string_view baseDirectory);

// Length of the start-up password.
inline constexpr std::size_t StartUpPasswordLength = 24;

// `length` characters drawn uniformly from letters, digits and ASCII punctuation with the
// system's cryptographic generator. Raises Exception when the generator fails.
std::string RandomPassword(std::size_t length);

// Start-up: the settings record, the version text of the running executable and the random
// password. Shut-down: the password is wiped in place, then everything is released.
void StartUpDefaultSettings();
void ShutDownDefaultSettings() noexcept;

// The values filled by the start-up (empty before it and after the shut-down).
const SharedSettings& CurrentSharedSettings() noexcept;
const std::string& StartUpVersionText() noexcept;
const std::string& StartUpPassword() noexcept;

}  // namespace velmora
