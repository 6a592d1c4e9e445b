#include "ui/log_save.h"

#include <exception>

#include "base/errors.h"
#include "files/atomic_file.h"

namespace velmora {
namespace {

constexpr const char* LogFailure = "cannot write the log";

}  // namespace

std::optional<std::string> SaveLog(const std::string& path, const LogTextWriter& writeText) {
  try {
    AtomicFile file(path, LogFailure);
    writeText([&file](std::string_view piece) { file.Write(piece); });
    file.Commit();
  } catch (const Exception& error) {
    return error.Message();
  } catch (const std::exception& error) {
    // Running out of memory while writing, for one; the temporary file is gone already.
    return std::string(LogFailure) + " \"" + path + "\": " + error.what();
  }
  return std::nullopt;
}

}  // namespace velmora
