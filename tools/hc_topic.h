// What dizerod-hc shows of a compiled pair: the records and one topic.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "helpdata/help_records.h"

namespace hc {

// The whole records of an index, with their 0x1A bytes restored.
std::vector<helpdata::HelpIndexRecord> readIndexRecords(std::string_view hdx);

// One line a record: number, key as stored, topic offset and end rule.
std::string dumpIndex(const std::vector<helpdata::HelpIndexRecord>& records);

// The record number (from 1) of the first record whose key is `word`,
// case aside; 0 when none is.
int findKey(const std::vector<helpdata::HelpIndexRecord>& records, std::string_view word);

// The decoded lines of the topic at `offset`, as the viewer reads them: the
// first seven lines whatever they hold, then up to the first boundary under
// the end rule or the end of the file. Each line is cut as the viewer's
// line slot cuts it and loses its carriage return.
std::vector<std::string> topicLines(std::string_view help, uint32_t offset, uint8_t endRule);

}  // namespace hc
