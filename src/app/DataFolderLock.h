// One game per data folder. Two games saving into the same folder would each add coins to their
// own copy of the purse and overwrite the other's, so the program locks the folder before it
// opens the preferences and keeps the lock until it exits: an advisory flock on
// <data dir>/propstorm.lock (the file stays; only the lock matters). The browser build has one
// page per origin's stored data and no lock (flock does nothing there).
// Main thread, at start-up.
#pragma once

#include <filesystem>
#include <string>

namespace ps::app {

// Exit code of a game that finds its data folder held by another running game.
constexpr int kExitDataFolderInUse = 4;

enum class DataFolderLockResult {
    Held,            // locked by this process (now or before) until it exits
    InUse,           // another process holds it
    NotLockable,     // the lock file cannot be made or locked (read-only folder, ...): unlocked
};

// Creates the folder if needed and locks it for the rest of the process. `error` tells why it
// could not be locked (NotLockable).
DataFolderLockResult LockDataFolder(const std::filesystem::path& dataDir, std::string& error);

}  // namespace ps::app
