/*
 * Keeps one table that pairs each fuzz target's name with its entry function.
 */
#include "fuzz/fuzz_targets.h"

const std::vector<FuzzTarget>& fuzzTargets() {
    // Built on the first call, so static initialisers in other files can use it.
    static const std::vector<FuzzTarget> targets = {
        {"popup_files", fuzzPopupFiles}, {"help_compiler", fuzzHelpCompiler}, {"start_up", fuzzStartUp},
        {"key_input", fuzzKeyInput},     {"screen_output", fuzzScreenOutput}, {"start_request", fuzzStartRequest},
        {"man_text", fuzzManText},       {"page_source", fuzzPageSource},
    };
    return targets;
}
