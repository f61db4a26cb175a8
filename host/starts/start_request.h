// What a `dizerod` started inside a session sends to the session over its
// socket, and the answer it gets back. Each is one frame: a 32-bit
// little-endian length, then that many bytes of payload.
//
// Request payload: the version byte, a flags byte (bit 0: the caller's
// standard output is a terminal; no other bit is used), a 16-bit argument
// count, then each argument as a 16-bit length and its bytes (never a zero
// byte). Nothing follows the last argument.
//
// Answer payload: a kind byte; ANSWER_DONE is followed by the exit code
// byte and the start's console output, ANSWER_REFUSED by a message saying
// why the session would not run the request.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace host {

constexpr size_t FRAME_HEADER_BYTES = 4;
constexpr uint8_t REQUEST_VERSION = 1;
constexpr uint8_t REQUEST_STDOUT_TERMINAL = 0x01;
// A request's payload at most: DOS passes a program no more than 126
// characters of arguments, so this leaves room for any real start.
constexpr size_t REQUEST_MAX_BYTES = 4096;
constexpr size_t REQUEST_MAX_ARGS = 128;
// An answer's payload at most, as the caller accepts it.
constexpr size_t ANSWER_MAX_BYTES = 1 << 20;
constexpr uint8_t ANSWER_DONE = 0;
constexpr uint8_t ANSWER_REFUSED = 1;

struct StartRequest {
    std::vector<std::string> args;  // without the program's name
    bool stdoutIsTerminal = false;
    bool operator==(const StartRequest&) const = default;
};

struct StartAnswer {
    int exitCode = 0;
    std::string output;  // as the caller writes it to its standard output
    bool operator==(const StartAnswer&) const = default;
};

// The session would not run the request; `message` says why. `stale` when
// no session is behind the socket at all (none there, or none listening).
struct Refusal {
    std::string message;
    bool stale = false;
    bool operator==(const Refusal&) const = default;
};

// A request's payload (the frame without its length), or what is wrong with it.
std::variant<StartRequest, Refusal> parseRequest(std::span<const uint8_t> payload);
// A whole request frame; arguments beyond the limits make a frame that the
// session refuses.
std::vector<uint8_t> encodeRequest(const StartRequest& request);

// An answer's payload, or a refusal: the session's own, or what is wrong
// with the payload.
std::variant<StartAnswer, Refusal> parseAnswer(std::span<const uint8_t> payload);
std::vector<uint8_t> encodeAnswer(const StartAnswer& answer);
std::vector<uint8_t> encodeRefusal(const std::string& message);

// The payload length a frame header gives.
uint32_t frameLength(std::span<const uint8_t, FRAME_HEADER_BYTES> header);

}  // namespace host
