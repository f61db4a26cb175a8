#include "host/session/pty_queue.h"

namespace host {

void queueAnswers(std::string& toPty, std::string_view answers) {
    size_t room = toPty.size() < PTY_ANSWERS_LIMIT ? PTY_ANSWERS_LIMIT - toPty.size() : 0;
    size_t taken = answers.size();
    if (taken > room) {
        // Cut where the first answer that does not fit begins: at an Esc
        // that is no string terminator's (ESC \) inside an answer.
        taken = room;
        while (taken > 0 && (answers[taken] != '\x1b' || (taken + 1 < answers.size() && answers[taken + 1] == '\\')))
            taken--;
    }
    toPty.append(answers.substr(0, taken));
}

}  // namespace host
