/*
 * Takes a list of manual pages from findPages through rendering, folding of copies and topic
 * making to one Help file held in memory, with an index record for each key. Rendering and topic
 * making run on several threads, each item in its own slot; folding, writing and counting run on
 * the calling thread in page order, so the bytes do not depend on thread timing. Keys that too
 * many pages would share are worked out twice, from file names before formatting and from the
 * topics' names after it. The records and topic offsets kept in the result let rankedPageIndex
 * build further indexes in another section order without a new import.
 */
#include "manpages/man_import.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include <sched.h>

#include "helpformat/help_records.h"
#include "helpsource/index_order.h"
#include "manpages/formatter_output.h"
#include "manpages/formatter_run.h"
#include "manpages/page_files.h"
#include "manpages/page_topic.h"

namespace manpages {

namespace {

// The longest wait between two progress calls while pages render; a finished page can wake the
// waiting thread sooner.
constexpr auto PROGRESS_INTERVAL = std::chrono::milliseconds(100);

// A rendering is what the store keeps of it.
using Rendered = StoredPage;

// The affinity mask comes first because a process confined to 2 of 16 processors should start 2
// formatters, not 16. The fallback may report 0 when the number is unknown, so both ways give at
// least 1.
int processorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// A page file rendered and cleaned.
Rendered renderOne(const PageFile& file, int width) {
    // For a language's page the last folder of its root, such as "de" of man/de, goes along as the
    // language; an English page passes an empty string.
    const Rendering r = renderPage(file.path, file.root, width, file.language ? file.root.filename().string() : "");
    Rendered slot;
    if (r.ok) {
        slot = StoredPage::of(plainFormatterText(r.text, width));
        // A formatter run that ends well but leaves no lines still counts as a failure, so an
        // empty topic is not written.
        slot.ok = !slot.lines.empty();
        if (!slot.ok) slot.problem = "the formatter wrote no text";
    } else {
        slot.problem = r.problem;
    }
    // The files read are noted for a failed rendering too, since the store is handed failures as
    // well as successes.
    slot.dependsOn = r.read;
    return slot;
}

// Every page rendered and cleaned, each into its own slot, by a pool of
// threads that each run one formatter at a time.
std::vector<Rendered> renderAll(const std::vector<ManPage>& pages, int width, int jobs, PageStore* store,
                                const ImportProgress& progress, int& formatted) {
    // Sized once, before a thread starts, and not resized while they run: each thread writes only
    // the slots whose numbers it drew, so the slots need no lock.
    std::vector<Rendered> rendered(pages.size());
    std::vector<size_t> toRender;
    for (size_t i = 0; i < pages.size(); i++) {
        // A page found in the store fills its slot at once; only the rest go to the threads.
        // Without a store every page is rendered.
        std::optional<StoredPage> stored = store ? store->take(pages[i].file.path) : std::nullopt;
        if (stored) {
            rendered[i] = std::move(*stored);
        } else {
            toRender.push_back(i);
        }
    }
    formatted = int(toRender.size());
    const int total = int(toRender.size());
    std::atomic<size_t> next{0};
    std::atomic<int> done{0};
    std::mutex lock;
    std::condition_variable finished;
    auto work = [&] {
        // The atomic counter gives each number to one thread, so slow pages do not hold up a fixed
        // share of the others.
        for (size_t n; (n = next++) < toRender.size();) {
            const size_t i = toRender[n];
            rendered[i] = renderOne(pages[i].file, width);
            if (pages[i].english && (!rendered[i].ok || rendered[i].unmapped > 0)) {
                // The choice between the two depends on both.
                std::vector<std::filesystem::path> read = std::move(rendered[i].dependsOn);
                rendered[i] = renderOne(*pages[i].english, width);
                read.push_back(pages[i].english->path);
                rendered[i].dependsOn.insert(rendered[i].dependsOn.end(), read.begin(), read.end());
            }
            // Raised before the lock is taken. The waiting thread tests the count with the lock
            // held, so this notice cannot fall between its test and its wait.
            done++;
            std::lock_guard<std::mutex> held(lock);
            finished.notify_one();
        }
    };
    // No more threads than pages to render: with 8 processors and 3 pages, 3 threads start. With
    // nothing to render the pool stays empty.
    const int threads = std::min<int>(jobs > 0 ? jobs : processorCount(), std::max<int>(1, total));
    std::vector<std::thread> pool;
    if (total > 0) {
        for (int t = 0; t < threads; t++) pool.emplace_back(work);
    }
    {
        std::unique_lock<std::mutex> held(lock);
        // The lock is let go during the callback so that a slow one does not hold up the workers.
        // A notice sent meanwhile is lost, but the count is tested again before the next wait.
        while (done < total) {
            finished.wait_for(held, PROGRESS_INTERVAL);
            if (progress) {
                held.unlock();
                progress(done, total);
                held.lock();
            }
        }
    }
    // The slots may be read only after the join. The call that follows makes sure the last
    // progress reported is the full total, even when the loop ended before reporting it.
    for (std::thread& t : pool) t.join();
    if (progress && total > 0) progress(total, total);
    // What is left in the store are pages gone or changed.
    if (store) store->clear();
    return rendered;
}

std::string pageName(const ManPage& page) { return page.file.name + "(" + page.file.section + ")"; }

// Compares without regard to case, so a title "PRINTF" matches the file name "printf". The casts
// matter because toupper is undefined for negative char values.
bool sameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (std::toupper(uint8_t(a[i])) != std::toupper(uint8_t(b[i]))) return false;
    }
    return true;
}

// Pages whose text is another's (a .so request, or a copy) join that page
// as aliases; the page the header names keeps the topic.
void foldCopies(std::vector<ManPage>& pages, std::vector<Rendered>& rendered, int& aliases) {
    // Texts by a hash of their lines, so that no text is held twice.
    std::multimap<size_t, size_t> byHash;
    for (size_t i = 0; i < pages.size(); i++) {
        if (!rendered[i].ok) continue;
        const size_t hash = std::hash<std::string>{}(rendered[i].lines);
        // Equal hashes only pick the candidates; the lines themselves are compared, so two
        // different texts with one hash stay two pages.
        auto [from, to] = byHash.equal_range(hash);
        auto at = std::find_if(from, to,
                               [&](const auto& entry) { return rendered[entry.second].lines == rendered[i].lines; });
        if (at == to) {
            byHash.emplace(hash, i);
            continue;
        }
        size_t keep = at->second, drop = i;
        const std::string title = headerTitle(rendered[keep].text());
        // The first page with a text keeps it unless the header names the later one and not the
        // first. With the title "PRINTF", fprintf comes first in page order but gives way to
        // printf, and fprintf becomes its alias.
        if (!sameLetters(pages[keep].file.name, title) && sameLetters(pages[drop].file.name, title)) {
            std::swap(keep, drop);
            // Later copies must join the page that now keeps the topic. The entry's hash stays
            // right, as both texts are the same.
            at->second = keep;
        }
        ManPage& kept = pages[keep];
        kept.aliases.push_back(pages[drop].file.name);
        kept.aliases.insert(kept.aliases.end(), pages[drop].aliases.begin(), pages[drop].aliases.end());
        aliases += 1 + int(pages[drop].aliases.size());
        pages[drop].aliases.clear();
        // A cleared ok with an empty problem marks a folded page: importManPages writes no topic
        // for it and does not report a failure.
        rendered[drop].ok = false;
        rendered[drop].problem.clear();  // folded, not failed
    }
}

// The shortened keys (index case) that more than LONG_NAME_SHARERS pages'
// longer names share.
std::set<std::string> crowdedKeys(const std::vector<std::vector<std::string>>& namesOfPages) {
    std::map<std::string, int> sharers;
    for (const auto& names : namesOfPages) {
        // A set for each page, so that a page listing ten names with the same beginning counts as
        // one sharer.
        std::set<std::string> mine;
        for (const std::string& name : names) {
            const std::optional<std::string> key = keyOfName(name);
            // Only a key shorter than its name was cut. A name that fits whole does not add to the
            // sharers, even if it equals another name's shortened key.
            if (key && key->size() < name.size()) mine.insert(indexCase(*key));
        }
        for (const std::string& key : mine) sharers[key]++;
    }
    std::set<std::string> crowded;
    for (const auto& [key, count] : sharers) {
        // With the limit at 4, a key shared by four pages stays usable and a fifth page makes it
        // crowded.
        if (count > LONG_NAME_SHARERS) crowded.insert(key);
    }
    return crowded;
}

std::vector<std::string> fileNames(const ManPage& page) {
    std::vector<std::string> names{page.file.name};
    names.insert(names.end(), page.aliases.begin(), page.aliases.end());
    return names;
}

// Only the pages whose file names give a key; the others are counted and
// named as left out, and `crowded` tells the shortened keys too many share. The keys the file names give are a floor
// for the index's records, which is checked against its limit.
std::vector<ManPage> reachablePages(std::vector<ManPage> pages, ImportResult& result, std::set<std::string>& crowded) {
    std::vector<std::vector<std::string>> names;
    for (const ManPage& page : pages) names.push_back(fileNames(page));
    // Counted over all the pages given, before one is left out, as chooseKeys needs the whole set
    // of crowded keys for the first page already.
    crowded = crowdedKeys(names);
    std::vector<ManPage> kept;
    for (size_t i = 0; i < pages.size(); i++) {
        const PageKeys keys = chooseKeys(names[i], crowded);
        if (keys.keys.empty()) {
            result.counts.unreached++;
            result.leftOut.push_back(pageName(pages[i]) + ": no name a key can hold, not formatted");
            continue;
        }
        result.counts.keys += int(keys.keys.size());
        kept.push_back(std::move(pages[i]));
    }
    return kept;
}

// Both sides go through the same shortening and index case, so a key cut from a long file name
// still counts as that page's own. The answer puts the page ahead of those that only list the
// name.
bool namedAfter(const std::string& key, const ManPage& page) {
    for (const std::string& name : fileNames(page)) {
        const std::optional<std::string> own = keyOfName(name);
        if (own && indexCase(*own) == indexCase(key)) return true;
    }
    return false;
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// Runs `work(i)` for i below `count` on up to `jobs` threads.
template <typename Work>
void inParallel(size_t count, int jobs, const Work& work) {
    // The calling thread takes part, so one job starts no thread at all, and a count of 0 returns
    // at once. The work for one number must not touch what another number's work writes.
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i; (i = next++) < count;) work(i);
    };
    std::vector<std::thread> pool;
    const size_t threads = std::min<size_t>(size_t(jobs > 0 ? jobs : processorCount()), count);
    for (size_t t = 1; t < threads; t++) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
}

// A rendered page's topic as the Help file stores it, made away from the
// file's order: its names and its lines in the file's form.
struct PreparedTopic {
    std::vector<std::string> names;
    std::string encoded;
};

// Depends only on its arguments, which lets importManPages run it for many pages at once. Nothing
// here knows the topic's place in the file; addPageTopic settles that later.
PreparedTopic prepareTopic(const ManPage& page, const Rendered& slot, int width) {
    PageTopic topic = pageTopic(page.file.name, page.file.section, page.aliases, slot.text(), width);
    PreparedTopic prepared{std::move(topic.names), {}};
    for (const std::string& line : topic.lines) prepared.encoded += helpsource::encodeHelpLine(line);
    return prepared;
}

// The topic of a rendered page written, with its records; a page without
// a name that can be a key is left out, and says why.
void addPageTopic(const ManPage& page, const Rendered& slot, const PreparedTopic& topic,
                  const std::set<std::string>& crowded, helpsource::HelpWriter& writer, ImportResult& result) {
    // Keys are chosen here and not in prepareTopic because the crowded set is complete only when
    // all topics have their names.
    const PageKeys keys = chooseKeys(topic.names, crowded);
    result.counts.tooLong += int(keys.tooLong.size());
    result.counts.notWords += int(keys.notWords.size());
    for (const std::string& name : keys.tooLong)
        result.leftOut.push_back(pageName(page) + ": \"" + name + "\" is longer than a key, as are " +
                                 std::to_string(LONG_NAME_SHARERS) + " more pages' names of its first 19 characters");
    for (const std::string& name : keys.notWords)
        result.leftOut.push_back(pageName(page) + ": \"" + name + "\" holds characters a key cannot");
    // Leaves before the writer is touched, so a nameless page takes no topic number and later
    // numbers still match the writer's offsets.
    if (keys.keys.empty()) {
        result.counts.nameless++;
        result.leftOut.push_back(pageName(page) + ": no name that can be a key, page left out");
        return;
    }
    result.counts.unmapped += slot.unmapped;
    std::vector<helpsource::TopicKey> topicKeys;
    for (const std::string& key : keys.keys) {
        topicKeys.push_back({key, 0});
        // The record takes the topic count before it is raised: the first topic is 0. That number
        // is the place in the writer's topicOffsets, so records and topics must grow together, in
        // one thread.
        result.records.push_back({key, result.counts.topics, page.file.section, namedAfter(key, page)});
    }
    result.counts.keys += int(topicKeys.size());
    result.counts.topics++;
    writer.startTopic(topicKeys);
    writer.addEncodedLines(topic.encoded);
}

}  // namespace

// The cheap refusals come first: no pages, no page with a usable name, or too many keys from the
// file names all return before a formatter runs. After rendering, copies are folded, topics
// prepared and then written in page order, and each stage relies on the page list and the rendered
// slots keeping the same numbering.
ImportResult importManPages(const ImportRequest& request, const ImportProgress& progress) {
    ImportResult result;
    PageList list = findPages(languageRoots(request.roots, request.language), request.sections, request.only);
    result.missing = list.missing;
    result.counts.files = list.files;
    for (const ManPage& page : list.pages) result.counts.aliases += int(page.aliases.size());
    if (list.pages.empty()) {
        result.error = "no manual pages found";
        return result;
    }
    std::set<std::string> crowdedByFiles;
    list.pages = reachablePages(std::move(list.pages), result, crowdedByFiles);
    result.counts.pages = int(list.pages.size());
    if (list.pages.empty()) {
        result.error = "no page has a name a key can hold";
        return result;
    }
    if (result.counts.keys > helpformat::HDX_MAX_RECORDS) {
        result.error = "the pages' file names alone give " + std::to_string(result.counts.keys) +
                       " keys; an index holds at most " + std::to_string(helpformat::HDX_MAX_RECORDS);
        return result;
    }
    // The count so far was only the floor from the file names; addPageTopic counts again from the
    // names the topics really give.
    result.counts.keys = 0;
    std::vector<Rendered> rendered =
        renderAll(list.pages, request.width, request.jobs, request.store, progress, result.counts.formatted);
    // Folding clears ok on the copies, so the renderings' own outcome is saved here for the store,
    // which should keep a copy as a good rendering.
    std::vector<bool> renderedOk(rendered.size());
    for (size_t i = 0; i < rendered.size(); i++) renderedOk[i] = rendered[i].ok;
    foldCopies(list.pages, rendered, result.counts.aliases);

    // The topics are made in parallel; the keys too many pages' names
    // share are known only then, and the topics are written in order. Each
    // page's text goes back to the store as its topic is written, so that
    // a build holds each text once, packed, besides its topic's bytes.
    std::vector<PreparedTopic> prepared(list.pages.size());
    // Folding must be finished by now: it settles which pages get a topic and which aliases
    // prepareTopic passes on.
    inParallel(list.pages.size(), request.jobs, [&](size_t i) {
        if (rendered[i].ok) prepared[i] = prepareTopic(list.pages[i], rendered[i], request.width);
    });
    std::vector<std::vector<std::string>> names;
    for (size_t i = 0; i < list.pages.size(); i++) {
        if (rendered[i].ok) names.push_back(prepared[i].names);
    }
    // The file-name set is joined in so that a key refused before formatting stays refused. Five
    // pages sharing a key may fold to four, which alone would not be crowded, yet the key is not
    // taken up again.
    std::set<std::string> crowded = crowdedKeys(names);
    crowded.insert(crowdedByFiles.begin(), crowdedByFiles.end());

    size_t helpSize = 0;
    for (const PreparedTopic& topic : prepared) helpSize += topic.encoded.size();
    // Saves moving the growing text again and again; the writer's own appends may still go beyond
    // it.
    result.files.help.reserve(helpSize);
    helpsource::HelpWriter writer([&result](std::string_view bytes) { result.files.help += bytes; });
    try {
        for (size_t i = 0; i < list.pages.size(); i++) {
            const ManPage& page = list.pages[i];
            Rendered& slot = rendered[i];
            if (slot.ok) addPageTopic(page, slot, prepared[i], crowded, writer, result);
            prepared[i] = {};
            // Folded copies have an empty problem and are passed over; only real failures are
            // counted and named.
            if (!slot.ok && !slot.problem.empty()) {
                result.counts.failed++;
                result.failures.push_back(pageName(page) + ": " + slot.problem);
            }
            // As it came, a folded copy too.
            slot.ok = renderedOk[i];
            // Kept under the page's own path, also when the text came from the English page, as
            // renderAll looks it up by that path.
            if (request.store) request.store->keep(page.file.path, std::move(slot));
            slot = {};
        }
    } catch (const std::invalid_argument& error) {
        result.error = error.what();
        return result;
    }
    if (result.counts.topics == 0) {
        result.error = "no page gave a topic";
        return result;
    }
    // A second check, because topics can list more names than their files have, so the real count
    // may pass a limit the floor stayed under.
    if (result.counts.keys > helpformat::HDX_MAX_RECORDS) {
        result.error = "the pages give " + std::to_string(result.counts.keys) + " keys; an index holds at most " +
                       std::to_string(helpformat::HDX_MAX_RECORDS);
        return result;
    }
    // Must be set before the index is made, since rankedPageIndex turns topic numbers into offsets
    // through it. The empty list there means man's order alone.
    result.files.topicOffsets = writer.topicOffsets();
    result.files.hdx = rankedPageIndex(result, {});
    return result;
}

const std::vector<std::string>& manSectionOrder() {
    static const std::vector<std::string> order = {"1",   "n",     "l",   "8", "3", "0", "2", "3type", "3posix",
                                                   "3pm", "3perl", "3am", "5", "4", "9", "6", "7"};
    return order;
}

namespace {

// Where a section stands in a list of sections: its own entry, else just
// after the entry of its leading character (3ssl after 3); none when neither
// is listed.
std::optional<int> placeIn(const std::vector<std::string>& order, const std::string& section) {
    // Places are doubled to leave a gap after each entry for its unlisted subsections. Here 3 is
    // entry 4 and gives 8, 3ssl gives 9, and 0, the next entry, gives 10; 3type has an entry of
    // its own and gives 14.
    const auto exact = std::find(order.begin(), order.end(), section);
    if (exact != order.end()) return int(exact - order.begin()) * 2;
    const auto family = std::find(order.begin(), order.end(), section.substr(0, 1));
    if (family != order.end()) return int(family - order.begin()) * 2 + 1;
    return std::nullopt;
}

// A lower rank comes first. With "3" and "2" put first, 3type gives 0 and 2 gives 1; section 1
// then gives 1000, 8 gives 1006, and a section with no place gives 2000. The match is by prefix,
// so the first listed section that fits decides.
int sectionRank(const std::vector<std::string>& sectionsFirst, const std::string& section) {
    for (size_t i = 0; i < sectionsFirst.size(); i++) {
        if (section.compare(0, sectionsFirst[i].size(), sectionsFirst[i]) == 0) return int(i);
    }
    constexpr int AFTER_FIRST = 1000;
    return AFTER_FIRST + placeIn(manSectionOrder(), section).value_or(AFTER_FIRST);
}

}  // namespace

std::string rankedPageIndex(const ImportResult& result, const std::vector<std::string>& sectionsFirst) {
    std::vector<helpsource::RankedKey> keys;
    keys.reserve(result.records.size());
    for (const PageRecord& record : result.records) {
        // The rank is compared part by part: the page named after the key, then its section, then
        // page order, which settles ties. A record whose topic has no offset makes at() throw
        // instead of pointing somewhere wrong.
        keys.push_back({record.key,
                        result.files.topicOffsets.at(size_t(record.topic)),
                        0,
                        {record.named ? 0 : 1, sectionRank(sectionsFirst, record.section), record.topic}});
    }
    return helpsource::rankedIndex(std::move(keys));
}

std::string importSummary(const ImportResult& result) {
    const ImportCounts& c = result.counts;
    std::string line = plural(c.files, "page file", "page files") + " (" + plural(c.aliases, "alias", "aliases") +
                       "), " + plural(c.topics, "topic", "topics") + ", " + plural(c.keys, "key", "keys");
    std::vector<std::string> skipped;
    if (c.unreached) skipped.push_back(plural(c.unreached, "page no key can reach", "pages no key can reach"));
    if (c.failed) skipped.push_back(plural(c.failed, "page failed to render", "pages failed to render"));
    if (c.nameless) skipped.push_back(plural(c.nameless, "page without a usable name", "pages without a usable name"));
    if (c.tooLong) skipped.push_back(plural(c.tooLong, "long name too many share", "long names too many share"));
    if (c.notWords) skipped.push_back(plural(c.notWords, "name with other characters", "names with other characters"));
    if (!result.missing.empty())
        skipped.push_back(plural(int(result.missing.size()), "page not found", "pages not found"));
    // Either the word "none" or the list follows, as in "2 page files (1 alias), 1 topic, 3 keys;
    // skipped: 1 page failed to render". Unmapped characters come after it, since their pages were
    // not skipped.
    line += "; skipped: " + (skipped.empty() ? std::string("none") : std::string());
    for (size_t i = 0; i < skipped.size(); i++) line += (i ? ", " : "") + skipped[i];
    if (c.unmapped) line += "; " + plural(c.unmapped, "character", "characters") + " without ASCII shown as ?";
    return line;
}

}  // namespace manpages
