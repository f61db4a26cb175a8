// A tmux server of a test's own, a real terminal for the session: one pane
// running a shell, keys sent by send-keys, the screen read by capture-pane.
// What the pane's programs write is piped to the test as well, so that a
// wait looks at the screen again whenever something was written to it.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

class TmuxServer {
public:
    // A server with one 80x24 pane running `shell` (a shell command).
    explicit TmuxServer(const std::string& shell);
    ~TmuxServer();
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    // A tmux command on this server: its standard output and error.
    std::string run(const std::vector<std::string>& args) const;
    // Keys by tmux's names ("Enter", "S-F1"), and text as typed.
    void keys(const std::string& names) const { run({"send-keys", names}); }
    void text(const std::string& text) const { run({"send-keys", "-l", text}); }
    // The pane as text, with colours when asked.
    std::string capture(bool colours = false) const;
    // tmux's format `format` expanded for the pane ("#{cursor_x}").
    std::string display(const std::string& format) const;

    // Waits until `done` holds, looking again after each write to the pane;
    // false after `limit`.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    bool waitForText(const std::string& text) const;

private:
    std::string name_;
    TempFolder folder_;
    int written_ = -1;  // the read end of what the pane's programs write
};
