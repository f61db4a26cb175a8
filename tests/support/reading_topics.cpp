/*
 * Builds a fixed set of help topics and replays key chords over them in a popup, giving back the
 * screen they led to.
 */
#include "tests/support/reading_topics.h"

#include <cstdio>

#include "tests/support/popup_rig.h"

std::vector<std::string> openTopicLines() {
    std::vector<std::string> lines = {"%%open(2)", "open and possibly create a file", "flags include O_NONBLOCK here"};
    for (int n = 3; n <= 23; n++) {
        char line[32];
        std::snprintf(line, sizeof(line), "open line %02d", n);
        lines.push_back(line);
    }
    // Overwriting keeps the other numbered lines at their indexes; the five lines pushed below
    // take 24 to 28.
    lines[5] = "use close to end";
    lines[11] = "set O_NONBLOCK again";
    lines.push_back("o_nonblock twice O_NONBLOCK");
    lines.push_back("see fcntl(2) too");
    lines.push_back("SEE ALSO");
    lines.push_back("   read(2), close(2)");
    lines.push_back("end of open");
    return lines;
}

std::vector<helpsource::TopicSource> readingTopics() {
    helpsource::TopicSource open;
    open.keys = {{"OPEN", 0}, {"CREAT", 0}};
    open.lines = openTopicLines();
    return {open,
            numberedTopic("READ", 10),
            numberedTopic("CLOSE", 10),
            numberedTopic("STRLEN", 3),
            numberedTopic("STRLCPY", 3),
            numberedTopic("XSTRL", 3),
            numberedTopic("STARLING", 3)};
}

Snapshot afterKeysOverOpen(const std::vector<std::string>& chords) {
    PopupRig rig;
    rig.help(readingTopics());
    rig.cursorOnWord("open", 3);
    rig.keys(chords);
    // Placed before Esc, so that the snapshot is taken before that key closes the window.
    rig.look("after the keys");
    rig.key("Esc");
    rig.run();
    return rig.seen("after the keys");
}
