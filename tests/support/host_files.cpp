/*
 * Reads and writes whole files in binary mode, so that no byte is translated, and waits for a file
 * by watching its folder with inotify.
 */
#include "tests/support/host_files.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

std::string readHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeHostFile(const std::filesystem::path& path, const std::string& content) {
    // A bare file name has no parent, and so no folder to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

bool waitForHostFile(const std::filesystem::path& path, std::chrono::milliseconds limit) {
    // Non-blocking, so that the draining loop below ends once the queue is empty.
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Watched before it is looked for, so that one made in between is seen.
    inotify_add_watch(watch, path.parent_path().c_str(), IN_CREATE | IN_MOVED_TO);
    auto end = std::chrono::steady_clock::now() + limit;
    bool there = std::filesystem::exists(path);
    while (!there && std::chrono::steady_clock::now() < end) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{watch, POLLIN, 0};
        // A negative timeout would make poll wait without end, so a limit that has just passed
        // becomes 0.
        poll(&p, 1, int(std::max<long long>(0, left.count())));
        char events[4096];
        // The events are thrown away unread: any change in the folder just prompts another look
        // for the file itself.
        while (read(watch, events, sizeof events) > 0) {
        }
        there = std::filesystem::exists(path);
    }
    close(watch);
    return there;
}
