#include "logging/log_file_win32.h"

#include "base/native_handle_win32.h"
#include "base/os_error.h"
#include "logging/log_file.h"

namespace velmora {
namespace {

constexpr DWORD NotRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;

// What the name that could not be opened for the log is, when it is no regular file: opened
// again as it is, for its attributes only.
std::string NameProblem(HANDLE folder, const std::string& name) {
  InFolderOpen how;
  how.Access = FILE_READ_ATTRIBUTES;
  how.Share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  how.Disposition = FILE_OPEN;
  DWORD error = ERROR_SUCCESS;
  const UniqueHandle opened = OpenInFolder(folder, name, how, error);
  FILE_ATTRIBUTE_TAG_INFO attributes{};
  if (!opened.Valid() || !ReadAttributes(Win32Handle(opened.Get()), attributes)) {
    return {};
  }
  if ((attributes.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return ReparsePointText(attributes.ReparseTag);
  }
  return (attributes.FileAttributes & NotRegular) != 0 ? "it is not a regular file" : "";
}

bool ReadFacts(HANDLE file, LogFileFacts& facts) {
  FILE_ATTRIBUTE_TAG_INFO attributes{};
  // Not GetFileInformationByHandle: it also reads the file's name, which fails under Wine once
  // the folder has been renamed.
  FILE_STANDARD_INFO standard{};
  if (!ReadAttributes(file, attributes) ||
      !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) {
    return false;
  }
  const SecurityDescriptor security = SecurityOf(file);
  if (!security) {
    return false;
  }
  facts.Attributes = attributes.FileAttributes;
  facts.ReparseTag = attributes.ReparseTag;
  facts.Type = GetFileType(file);
  facts.Links = standard.NumberOfLinks;
  facts.Owner = OwnerOf(security.get());
  return true;
}

}  // namespace

std::string LogFileProblem(const LogFileFacts& file, const OurAccounts& us) {
  if ((file.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return ReparsePointText(file.ReparseTag);
  }
  if ((file.Attributes & NotRegular) != 0 || file.Type != FILE_TYPE_DISK) {
    return "it is not a regular file";
  }
  if (!us.Include(file.Owner)) {
    return "it belongs to another user (" + (file.Owner.empty() ? "no owner" : file.Owner) + ")";
  }
  if (file.Links > 1) {
    return "it has other hard links";
  }
  return {};
}

bool LogFile::Open(const LogFolder& folder, const std::string& name, std::string& error) {
  file_.Reset();
  const auto folderHandle = Win32Handle(folder.Handle());
  const OurAccounts us = CurrentAccounts();
  const SecurityDescriptor privateSecurity = PrivateDescriptor(us);
  // Append-only: every write goes to the end, also with another instance appending at once.
  InFolderOpen how;
  how.Access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL;
  how.Share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  how.Disposition = FILE_OPEN_IF;
  how.Options = FILE_NON_DIRECTORY_FILE;
  how.Security = privateSecurity.get();
  DWORD openError = ERROR_SUCCESS;
  UniqueHandle opened = OpenInFolder(folderHandle, name, how, openError);
  if (!opened.Valid()) {
    error = NameProblem(folderHandle, name);
    if (error.empty()) {
      error = SystemErrorText(openError);
    }
    if (error.empty()) {
      error = "error " + std::to_string(openError);
    }
    return false;
  }
  LogFileFacts facts;
  if (!ReadFacts(Win32Handle(opened.Get()), facts)) {
    error = SystemErrorText(GetLastError());
    return false;
  }
  error = LogFileProblem(facts, us);
  if (!error.empty()) {
    return false;
  }
  file_ = std::move(opened);
  return true;
}

void LogFile::Write(std::string_view text) noexcept {
  while (file_.Valid() && !text.empty()) {
    const DWORD chunk = text.size() < MAXDWORD ? static_cast<DWORD>(text.size()) : MAXDWORD;
    DWORD written = 0;
    if (!WriteFile(Win32Handle(file_.Get()), text.data(), chunk, &written, nullptr) ||
        written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

}  // namespace velmora
