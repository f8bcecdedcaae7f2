#pragma once
// Where the programs keep the files they write.
// While the program folder is writable they stay beside the program. An installed program
// folder (under /usr, or one this user may not write) is read-only: settings then go to
// $XDG_CONFIG_HOME/vorant (~/.config/vorant), the log and other user data to
// $XDG_DATA_HOME/vorant (~/.local/share/vorant). Reading prefers the user's copy and falls back
// to the copy shipped in the program folder.
#include <string>

// How the program folder's writability is decided: looked at, or set (tests, tools).
enum class TProgramFolderAccess { Detect, Writable, ReadOnly };

enum class TUserFileKind { Config, Data };

// Settings (user.cfg with the window layout, the chart workspace and template) are Config;
// everything else (the log, layouts, indicator library, formulas, language tables) is Data.
TUserFileKind UserFileKind(const std::string& name);

// Under /usr, or not writable by access().
bool IsReadOnlyProgramFolder(const std::string& folder);

class TUserFiles {
 public:
  // Decides the program folder's access once. The user folders are complete paths.
  TUserFiles(std::string programFolder, TProgramFolderAccess access, std::string configFolder,
             std::string dataFolder);
  // The user folders from $XDG_CONFIG_HOME, $XDG_DATA_HOME and $HOME.
  static TUserFiles FromEnvironment(const std::string& programFolder, TProgramFolderAccess access);

  // True when written files go to the user folders instead of the program folder.
  bool Relocated() const { return relocated_; }
  const std::string& ProgramFolder() const { return programFolder_; }
  // The folder a file of that name is written to.
  const std::string& FolderOf(const std::string& name) const;
  // Where the file is written. Creates its folder; a folder that cannot be made is reported on
  // standard error and in the log, and the write that follows fails as it would in any folder.
  std::string WritePath(const std::string& name) const;
  // Where the file is read: the user's copy when there is one, else the program folder's.
  std::string ReadPath(const std::string& name) const;
  // Where a file read from `path` is saved: a program-folder file moves to the user folder when
  // relocated; any other path stays.
  std::string SavePathOf(const std::string& path) const;
  // Creates the folder of `name`; false with the reason when it cannot.
  bool MakeFolderOf(const std::string& name, std::string& error) const;

 private:
  std::string programFolder_;
  std::string configFolder_;
  std::string dataFolder_;
  bool relocated_ = false;
};

// ---- The process-wide rule: follows ProgramFolder(), resolved when that changes.
TUserFiles CurrentUserFiles();
std::string UserFilePath(const std::string& name);
std::string ReadableFilePath(const std::string& name);
// Sets how the program folder's access is decided and resolves the rule again (also after a
// change of the XDG variables).
void SetProgramFolderAccess(TProgramFolderAccess access);
