#include "host/helpchoice/merge_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <set>

#include "host/helpchoice/cache_folder.h"
#include "manpages/file_replace.h"
#include "manpages/man_cache.h"
#include "manpages/page_store.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr char MERGED_FOLDER[] = "merged";
constexpr char MERGE_STAMP[] = "MERGE.STAMP";
constexpr char LOCK_FILE[] = "lock";
constexpr char USE_EXTENSION[] = ".MERGE";
constexpr const char* MERGED_HDX[manpages::PAGE_ORDERS] = {"HELP.HDX", "SHELL.HDX", "C.HDX"};

// Merges and cleanings of one cache take turns, so that a cleaning sees
// every session's record of the merge it reads.
struct MergeLock {
    int fd;
    explicit MergeLock(const fs::path& folder)
        : fd(::open((folder / LOCK_FILE).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~MergeLock() {
        if (fd >= 0) ::close(fd);
    }
    MergeLock(const MergeLock&) = delete;
    MergeLock& operator=(const MergeLock&) = delete;
};

std::string identityOf(const fs::path& path) {
    const auto identity = manpages::fileIdentity(path);
    if (!identity) return path.string() + " none";
    return path.string() + " " + std::to_string(identity->size) + " " + std::to_string(identity->changed);
}

// A folder of the cache's own, made when missing: a link in its place is
// not followed.
bool ownFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    std::error_code error;
    return fs::symlink_status(folder, error).type() == fs::file_type::directory;
}

// The cache's own names are of digits alone: the users' keys and the
// generations' numbers.
bool digitsAlone(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// The generation a name stands for; 0 for a name of none.
long generationNamed(const std::string& name) {
    if (!digitsAlone(name) || name.size() > 18) return 0;
    return std::strtol(name.c_str(), nullptr, 10);
}

// The generations in a user's folder, by number: folders of numbered
// names, never a link.
std::set<long> generationsIn(const fs::path& folder) {
    std::set<long> generations;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const long number = generationNamed(entry.path().filename().string());
        if (number > 0 && entry.symlink_status(error).type() == fs::file_type::directory) generations.insert(number);
    }
    return generations;
}

PairFiles filesOf(const fs::path& generation) {
    PairFiles files{generation / "HELP.HLP", {}};
    for (const char* name : MERGED_HDX) files.hdx.push_back(generation / name);
    return files;
}

bool whole(const PairFiles& files) {
    std::error_code error;
    bool all = fs::exists(files.help, error);
    for (const fs::path& hdx : files.hdx) all = all && fs::exists(hdx, error);
    return all;
}

fs::path useRecord(const fs::path& cache) {
    return cache / SESSIONS_FOLDER / (std::to_string(::getpid()) + USE_EXTENSION);
}

// The merges that running sessions read, as "KEY/N".
std::set<std::string> mergesInUse(const fs::path& cache) {
    std::set<std::string> used;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(cache / SESSIONS_FOLDER, error)) {
        if (entry.path().extension() != USE_EXTENSION || !sessionRuns(entry.path())) continue;
        std::string merge = manpages::readFile(entry.path()).value_or("");
        while (!merge.empty() && merge.back() == '\n') merge.pop_back();
        used.insert(merge);
    }
    return used;
}

// A merge goes when no running session reads it and a newer generation of
// the same user's files stands beside it: the newest stays for the next
// start with those files, which reuses it while they and the pages are as
// they were. Only numbered folders in the users' numbered folders are
// removed, and no link is followed: one in a generation goes with it, one
// in a folder's place stays, as does anything else the cache did not make.
void removeUnusedMerges(const fs::path& cache) {
    const fs::path merged = cache / MERGED_FOLDER;
    const std::set<std::string> used = mergesInUse(cache);
    std::error_code error;
    for (const auto& user : fs::directory_iterator(merged, error)) {
        const std::string key = user.path().filename().string();
        if (!digitsAlone(key) || user.symlink_status(error).type() != fs::file_type::directory) continue;
        const std::set<long> generations = generationsIn(user.path());
        for (const long generation : generations) {
            if (generation == *generations.rbegin() || used.count(key + "/" + std::to_string(generation))) continue;
            fs::remove_all(user.path() / std::to_string(generation), error);
        }
        if (generations.empty()) fs::remove(user.path(), error);  // only when empty
    }
}

}  // namespace

std::optional<PairFiles> keptMerge(const fs::path& cache, const fs::path& help, const fs::path& hdx,
                                   const PairFiles& pages, std::string& problem) {
    const fs::path merged = cache / MERGED_FOLDER;
    const std::string key = std::to_string(std::hash<std::string>{}(help.string() + "\n" + hdx.string()));
    auto fail = [&](const std::string& why) {
        problem = why;
        leaveMerges(cache);
        return std::nullopt;
    };
    for (const fs::path& folder : {merged, cache / SESSIONS_FOLDER})
        if (!ownFolder(folder)) return fail("cannot use " + folder.string() + " as a folder");
    const MergeLock lock(merged);
    if (lock.fd < 0) return fail("cannot lock " + (merged / LOCK_FILE).string());
    // Made under the lock: a cleaning removes a user's folder left empty.
    if (!ownFolder(merged / key)) return fail("cannot use " + (merged / key).string() + " as a folder");
    const std::string stamp = identityOf(help) + "\n" + identityOf(hdx) + "\n" + pages.help.string() + "\n";
    const std::set<long> generations = generationsIn(merged / key);
    long generation = generations.empty() ? 0 : *generations.rbegin();
    PairFiles into = filesOf(merged / key / std::to_string(generation));
    if (generation == 0 || !whole(into) || manpages::readFile(into.help.parent_path() / MERGE_STAMP) != stamp) {
        generation++;
        const fs::path folder = merged / key / std::to_string(generation);
        into = filesOf(folder);
        if (::mkdir(folder.c_str(), 0700) != 0) return fail("cannot make " + folder.string());
        std::string why;
        bool written = mergePairs({help, {hdx}}, pages, into, why);
        // The stamp last: a generation without it is never reused.
        if (written && !manpages::replaceFile(folder / MERGE_STAMP, stamp)) {
            why = "cannot write " + (folder / MERGE_STAMP).string();
            written = false;
        }
        if (!written) {
            std::error_code error;
            fs::remove_all(folder, error);
            return fail(why);
        }
    }
    if (!manpages::replaceFile(useRecord(cache), key + "/" + std::to_string(generation) + "\n"))
        return fail("cannot write " + useRecord(cache).string());
    removeUnusedMerges(cache);
    return into;
}

void leaveMerges(const fs::path& cache) {
    std::error_code error;
    fs::remove(useRecord(cache), error);
}

}  // namespace host
