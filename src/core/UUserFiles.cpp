/*
 * Decides where user files are written and read: beside the program, or in XDG config and data
 * folders when the program folder is relocated. A TUserFiles fixes relocation once at
 * construction; FolderOf picks the folder by file kind, WritePath creates it first, ReadPath
 * prefers the user's copy, and SavePathOf redirects only paths in the program folder. One cached
 * TUserFiles is shared process-wide behind a mutex, rebuilt when ProgramFolder() changes or after
 * SetProgramFolderAccess, and callers receive copies.
 */
#include "core/UUserFiles.h"

#include <unistd.h>

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"

namespace {

constexpr const char* kSubfolder = "vorant";

// An XDG variable counts only when it holds an absolute path.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  // A value that is unset, empty or relative is ignored, so the folder falls back under the home
  // directory.
  std::string base = value != nullptr && value[0] == '/' ? std::string(value) : std::string();
  if (base.empty()) base = JoinPath({QDir::homePath().toStdString(), fallbackUnderHome});
  return JoinPath({base, kSubfolder});
}

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(path), error);
}

}  // namespace

TUserFileKind UserFileKind(const std::string& name) {
  // Exact, case-sensitive match on the bare name; "conf/user.cfg" or "User.cfg" is Data.
  for (const char* config : {"user.cfg", "charts.cfg", "chartind.dat"}) {
    if (name == config) return TUserFileKind::Config;
  }
  return TUserFileKind::Data;
}

bool IsReadOnlyProgramFolder(const std::string& folder) {
  // The rfind at 0 is a prefix test: "/usr/bin" matches, "/usrlocal" does not.
  if (folder == "/usr" || folder.rfind("/usr/", 0) == 0) return true;
  // A folder that does not exist also fails access() and so counts as read-only.
  return ::access(folder.c_str(), W_OK) != 0;
}

TUserFiles::TUserFiles(std::string programFolder, TProgramFolderAccess access, std::string configFolder,
                       std::string dataFolder)
    : programFolder_(std::move(programFolder)),
      configFolder_(std::move(configFolder)),
      dataFolder_(std::move(dataFolder)) {
  switch (access) {
    case TProgramFolderAccess::Writable: relocated_ = false; break;
    case TProgramFolderAccess::ReadOnly: relocated_ = true; break;
    case TProgramFolderAccess::Detect: relocated_ = IsReadOnlyProgramFolder(programFolder_); break;
  }
}

TUserFiles TUserFiles::FromEnvironment(const std::string& programFolder, TProgramFolderAccess access) {
  return TUserFiles(programFolder, access, XdgFolder("XDG_CONFIG_HOME", ".config"),
                    XdgFolder("XDG_DATA_HOME", ".local/share"));
}

const std::string& TUserFiles::FolderOf(const std::string& name) const {
  if (!relocated_) return programFolder_;
  return UserFileKind(name) == TUserFileKind::Config ? configFolder_ : dataFolder_;
}

bool TUserFiles::MakeFolderOf(const std::string& name, std::string& error) const {
  // Not relocated: nothing is created and true is returned.
  if (!relocated_) return true;
  const std::string& folder = FolderOf(name);
  std::error_code code;
  std::filesystem::create_directories(std::filesystem::path(folder), code);
  // The is_directory check catches a path that already exists as something other than a folder;
  // the reason is appended only when an error code was set.
  if (!code && std::filesystem::is_directory(std::filesystem::path(folder), code)) return true;
  error = "Cannot create the folder " + folder + (code ? ": " + code.message() : std::string());
  return false;
}

std::string TUserFiles::WritePath(const std::string& name) const {
  std::string error;
  if (!MakeFolderOf(name, error)) {
    // The log may live in the same missing folder: say it where it is always seen too.
    std::fprintf(stderr, "%s\n", error.c_str());
    WriteLog(error + " (" + name + " is not saved)");
  }
  // The path is returned even when the folder could not be made.
  return JoinPath({FolderOf(name), name});
}

std::string TUserFiles::ReadPath(const std::string& name) const {
  if (relocated_) {
    const std::string own = JoinPath({FolderOf(name), name});
    // Only existence is checked; an unreadable user copy still wins over the shipped one.
    if (Exists(own)) return own;
  }
  return JoinPath({programFolder_, name});
}

std::string TUserFiles::SavePathOf(const std::string& path) const {
  if (!relocated_) return path;
  const std::filesystem::path file(path);
  // Both sides go through JoinPath so they compare in the same form; a file in a subfolder of the
  // program folder keeps its path.
  if (JoinPath({file.parent_path().string()}) != JoinPath({programFolder_})) return path;
  return WritePath(file.filename().string());
}

// ---------------------------------------------------------------- process-wide

namespace {

struct TCurrent {
  std::mutex Mutex;
  TProgramFolderAccess Access = TProgramFolderAccess::Detect;
  std::optional<TUserFiles> Files;
};

// Never destroyed: the log asks for it from anywhere, destructors of other statics included.
TCurrent& Current() {
  static TCurrent* current = new TCurrent;
  return *current;
}

}  // namespace

TUserFiles CurrentUserFiles() {
  const std::string folder = ProgramFolder();
  TCurrent& current = Current();
  std::lock_guard<std::mutex> guard(current.Mutex);
  // Rebuilding also reads the XDG variables and $HOME again.
  if (!current.Files || current.Files->ProgramFolder() != folder) {
    current.Files = TUserFiles::FromEnvironment(folder, current.Access);
  }
  return *current.Files;
}

std::string UserFilePath(const std::string& name) { return CurrentUserFiles().WritePath(name); }

std::string ReadableFilePath(const std::string& name) { return CurrentUserFiles().ReadPath(name); }

void SetProgramFolderAccess(TProgramFolderAccess access) {
  TCurrent& current = Current();
  std::lock_guard<std::mutex> guard(current.Mutex);
  current.Access = access;
  // Dropping the cached rule makes the next CurrentUserFiles call build it with the new access.
  current.Files.reset();
}
