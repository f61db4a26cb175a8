// The user's own cache folder for dizerod: $XDG_CACHE_HOME/dizerod, else
// ~/.cache/dizerod, a folder of the user's that only they can read.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace host {

// The folder in the cache of the files of running sessions: those of a
// session are named for its process, PID.EXT.
constexpr char SESSIONS_FOLDER[] = "sessions";

// Whether the session a file of that folder is named for may still run:
// false only when no process has the number its name begins with. A
// number taken again by a new process keeps the files a while longer.
bool sessionRuns(const std::filesystem::path& file);

// Where the folder is, whether or not it exists; none without a home.
std::optional<std::filesystem::path> cacheFolderPath();

// The folder, made when missing and its mode set to 0700; none, with
// `problem` telling why, when it is not a folder of the user's own (a link
// in its place, another owner) or cannot be made.
std::optional<std::filesystem::path> userCacheFolder(std::string& problem);

}  // namespace host
