// The second-start socket's frames: any request and answer payload.
//
// Input: a flags byte (bit 0: an answer's payload, else a request's); the
// rest is the payload.
//
// Checked: what parses encodes to a frame whose payload parses to the same.
#include <span>
#include <variant>
#include <vector>

#include "fuzz/fuzz_failure.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "host/starts/start_request.h"

using namespace host;

namespace {

std::span<const uint8_t> payloadOf(const std::vector<uint8_t>& frame) {
    fuzzCheck(frame.size() >= FRAME_HEADER_BYTES, "a frame shorter than its header");
    std::span<const uint8_t, FRAME_HEADER_BYTES> header(frame.data(), FRAME_HEADER_BYTES);
    fuzzCheck(frameLength(header) == frame.size() - FRAME_HEADER_BYTES, "a frame's length is not its payload's");
    return std::span<const uint8_t>(frame).subspan(FRAME_HEADER_BYTES);
}

}  // namespace

int fuzzStartRequest(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    bool answer = in.byte() & 1;
    std::span<const uint8_t> payload(in.data, in.size);
    if (answer) {
        auto parsed = parseAnswer(payload);
        if (const StartAnswer* done = std::get_if<StartAnswer>(&parsed)) {
            auto again = parseAnswer(payloadOf(encodeAnswer(*done)));
            fuzzCheck(std::holds_alternative<StartAnswer>(again) && std::get<StartAnswer>(again) == *done,
                      "an answer does not survive its encoding");
        } else {
            const Refusal& refusal = std::get<Refusal>(parsed);
            auto again = parseAnswer(payloadOf(encodeRefusal(refusal.message)));
            fuzzCheck(std::holds_alternative<Refusal>(again), "a refusal does not survive its encoding");
        }
    } else {
        auto parsed = parseRequest(payload);
        if (const StartRequest* request = std::get_if<StartRequest>(&parsed)) {
            auto again = parseRequest(payloadOf(encodeRequest(*request)));
            fuzzCheck(std::holds_alternative<StartRequest>(again) && std::get<StartRequest>(again) == *request,
                      "a request does not survive its encoding");
        }
    }
    return 0;
}
