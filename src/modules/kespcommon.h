// The product's installation base directory, the default settings record and the values that
// this module's start-up fills: the application version text and a random password.
//
// The base directory is worked out afresh at every call: the option --kespbasedir= (or
// /kespbasedir=), else the environment variable kespbasedir (name in any letter case), else
// the executable's folder, climbing out of a "scripts" and then a "dlls" sub-folder.
//
// The program uses BaseDirectory (the log set-up's folder) and the version text (the run
// report); the settings record and the password are kept for the product's other modules only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The base directory of the running program; never fails.
std::string BaseDirectory();

// The same from explicit inputs: the process arguments (element 0 is the program), the
// environment as "NAME=VALUE" entries, the executable's full path, and the separator that
// ends a directory derived from that path.
std::string BaseDirectoryFrom(std::span<const std::string> arguments,
                              std::span<const std::string> environment,
                              std::string_view executablePath, std::string_view separator);

// Default settings of the product's shared modules. Fields whose use lies outside this program
// carry neutral names; their order, types and defaults are what other modules rely on.
struct TKespSettings {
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
TKespSettings DefaultKespSettings(std::string_view baseDirectory);

// Length of the start-up password.
inline constexpr std::size_t KespPasswordLength = 24;

// `length` characters drawn uniformly from letters, digits and ASCII punctuation with the
// system's cryptographic generator. Raises Exception when the generator fails.
std::string RandomPassword(std::size_t length);

// Start-up: the settings record, the version text of the running executable and the random
// password. Shut-down: the password is wiped in place, then everything is released.
void StartUpKespCommon();
void ShutDownKespCommon() noexcept;

// The values filled by the start-up (empty before it and after the shut-down).
const TKespSettings& KespSettings() noexcept;
const std::string& KespApplicationVersion() noexcept;
const std::string& KespPassword() noexcept;

}  // namespace velmora
