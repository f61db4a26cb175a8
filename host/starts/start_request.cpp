/*
 * Turns requests and answers into frames and back. The encoders return a whole frame with its
 * length in front, while the parsers take the payload alone, after the receiver has read the
 * header through frameLength and collected that many bytes. Parsing trusts no count or length
 * before comparing it with what is left, and reports a bad payload as a Refusal instead of
 * throwing.
 */
#include "host/starts/start_request.h"

#include <algorithm>

namespace host {

namespace {

// Reads the payload front to back; a read past its end sets `tooShort`.
struct Reader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    bool tooShort = false;

    // Cannot wrap below zero: `at` moves only after a check that the bytes are there.
    size_t left() const { return bytes.size() - at; }
    uint8_t byte() {
        if (left() < 1) {
            tooShort = true;
            return 0;
        }
        return bytes[at++];
    }
    uint16_t word() {
        if (left() < 2) {
            tooShort = true;
            return 0;
        }
        // The low byte comes first: 2C 01 gives 0x012C, which is 300.
        uint16_t value = uint16_t(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return value;
    }
};

// Little-endian, as every field of the frame.
void putWord(std::vector<uint8_t>& out, size_t value) {
    // Only the low 16 bits are kept. A count or length above 65535 already makes the payload
    // larger than REQUEST_MAX_BYTES, so the request is refused by size.
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Puts the length header in front of a payload.
std::vector<uint8_t> framed(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> frame;
    frame.reserve(FRAME_HEADER_BYTES + payload.size());
    for (size_t i = 0; i < FRAME_HEADER_BYTES; i++) frame.push_back(uint8_t(payload.size() >> (8 * i)));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

}  // namespace

std::variant<StartRequest, Refusal> parseRequest(std::span<const uint8_t> payload) {
    if (payload.empty()) return Refusal{"empty request"};
    if (payload.size() > REQUEST_MAX_BYTES)
        return Refusal{"request of " + std::to_string(payload.size()) + " bytes, at most " +
                       std::to_string(REQUEST_MAX_BYTES)};
    Reader in{payload};
    uint8_t version = in.byte();
    if (version != REQUEST_VERSION)
        return Refusal{"request version " + std::to_string(version) + ", this session speaks " +
                       std::to_string(REQUEST_VERSION)};
    uint8_t flags = in.byte();
    // One test serves both reads: the payload is not empty, so only the flags byte can be missing.
    if (in.tooShort) return Refusal{"request ends before its flags"};
    if (flags & ~REQUEST_STDOUT_TERMINAL) return Refusal{"request flags " + std::to_string(flags) + " unknown"};
    StartRequest request;
    request.stdoutIsTerminal = flags & REQUEST_STDOUT_TERMINAL;
    size_t count = in.word();
    if (in.tooShort) return Refusal{"request ends before its argument count"};
    if (count > REQUEST_MAX_ARGS)
        return Refusal{std::to_string(count) + " arguments, at most " + std::to_string(REQUEST_MAX_ARGS)};
    for (size_t i = 0; i < count; i++) {
        size_t length = in.word();
        // Compared with what is left before subspan, which is undefined past the end. A length of
        // 0 is accepted and gives an empty argument.
        if (in.tooShort || length > in.left())
            return Refusal{"argument " + std::to_string(i + 1) + " runs past the end of the request"};
        auto text = payload.subspan(in.at, length);
        if (std::find(text.begin(), text.end(), 0) != text.end())
            return Refusal{"argument " + std::to_string(i + 1) + " holds a zero byte"};
        request.args.emplace_back(text.begin(), text.end());
        in.at += length;
    }
    // Leftover bytes mean that the count and the contents disagree, so the whole request is
    // refused.
    if (in.left() != 0) return Refusal{std::to_string(in.left()) + " bytes after the last argument"};
    return request;
}

std::vector<uint8_t> encodeRequest(const StartRequest& request) {
    std::vector<uint8_t> payload{REQUEST_VERSION, request.stdoutIsTerminal ? REQUEST_STDOUT_TERMINAL : uint8_t(0)};
    putWord(payload, request.args.size());
    for (const std::string& arg : request.args) {
        putWord(payload, arg.size());
        payload.insert(payload.end(), arg.begin(), arg.end());
    }
    return framed(payload);
}

std::variant<StartAnswer, Refusal> parseAnswer(std::span<const uint8_t> payload) {
    if (payload.empty()) return Refusal{"empty answer from the session"};
    // The message may be empty: a lone kind byte is still a refusal.
    if (payload[0] == ANSWER_REFUSED) return Refusal{std::string(payload.begin() + 1, payload.end())};
    // A finished start needs at least the kind and the exit code; its output may be empty.
    if (payload[0] != ANSWER_DONE || payload.size() < 2) return Refusal{"malformed answer from the session"};
    return StartAnswer{payload[1], std::string(payload.begin() + 2, payload.end())};
}

std::vector<uint8_t> encodeAnswer(const StartAnswer& answer) {
    // One byte carries the exit code, so -1 arrives as 255.
    std::vector<uint8_t> payload{ANSWER_DONE, uint8_t(answer.exitCode)};
    payload.insert(payload.end(), answer.output.begin(), answer.output.end());
    return framed(payload);
}

std::vector<uint8_t> encodeRefusal(const std::string& message) {
    std::vector<uint8_t> payload{ANSWER_REFUSED};
    payload.insert(payload.end(), message.begin(), message.end());
    return framed(payload);
}

uint32_t frameLength(std::span<const uint8_t, FRAME_HEADER_BYTES> header) {
    // Each byte is widened before its shift; left as int, a top byte of 0x80 or more would reach
    // the sign bit.
    return uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
}

}  // namespace host
