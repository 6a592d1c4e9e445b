// What the Qt window's tests give a form: an error box that records and ignores, and a task
// document in a file of its own with the arguments that name it.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "run/progress_view.h"
#include "support/scratch_folder.h"

namespace velmora::test {

class FakeErrorBox : public IErrorBox {
 public:
  bool IgnoreError(const std::string& message) override {
    messages.push_back(message);
    return true;
  }
  std::vector<std::string> messages;
};

class DocumentFile {
 public:
  explicit DocumentFile(const std::string& json) {
    std::ofstream(file_.Path(), std::ios::binary) << json;
  }
  std::vector<std::string> Arguments() const {
    return {"velmora", "--json=" + file_.Path().string()};
  }

 private:
  ScratchPath file_{"velmora_form", ".json"};
};

}  // namespace velmora::test
