// The request a caller sends and the answer it gets, as bytes.
#include <gtest/gtest.h>

#include "host/starts/start_request.h"

namespace {

using host::Refusal;
using host::StartRequest;

// The length in front counts only the bytes after itself, so a frame of 12 bytes must say 8. Needs
// a frame of at least four bytes, since the prefix is read before anything else.
std::vector<uint8_t> payloadOf(const std::vector<uint8_t>& frame) {
    EXPECT_EQ(host::frameLength(std::span<const uint8_t, 4>(frame.data(), 4)), frame.size() - 4);
    return {frame.begin() + 4, frame.end()};
}

TEST(StartRequest, EncodedRequestsParseBackAsSent) {
    // An empty list, an empty last argument and one of 200 characters must all come back
    // unchanged, so no argument may be dropped for being empty.
    const StartRequest requests[] = {
        {{}, false},
        {{"-R"}, true},
        {{"-twi", "-bb", "-f/home/user/help files/my.hlp", ""}, false},
        {{std::string(200, 'x')}, true},
    };
    for (const StartRequest& request : requests) {
        SCOPED_TRACE(request.args.size());
        auto parsed = host::parseRequest(payloadOf(host::encodeRequest(request)));
        ASSERT_TRUE(std::holds_alternative<StartRequest>(parsed)) << std::get<Refusal>(parsed).message;
        EXPECT_EQ(std::get<StartRequest>(parsed), request);
    }
}

TEST(StartRequest, MalformedPayloadsAreRefusedSayingWhy) {
    // Payloads start with a version byte, a flags byte and a two-byte count, low byte first; each
    // argument then has a two-byte length. So 1, 0, 1, 0, 5, 0, 'a', 'b' promises one argument of
    // 5 bytes and brings 2.
    struct Case {
        std::vector<uint8_t> payload;
        std::string message;
    } cases[] = {
        {{}, "empty request"},
        {{7, 0, 0, 0}, "request version 7, this session speaks 1"},
        {{1}, "request ends before its flags"},
        {{1, 0x02, 0, 0}, "request flags 2 unknown"},
        {{1, 0, 1}, "request ends before its argument count"},
        {{1, 0, 200, 0}, "200 arguments, at most 128"},
        {{1, 0, 1, 0, 5, 0, 'a', 'b'}, "argument 1 runs past the end of the request"},
        {{1, 0, 2, 0, 1, 0, 'a', 1}, "argument 2 runs past the end of the request"},
        {{1, 0, 1, 0, 2, 0, 'a', 0}, "argument 1 holds a zero byte"},
        {{1, 0, 1, 0, 1, 0, 'a', 'z', 'z'}, "2 bytes after the last argument"},
        {std::vector<uint8_t>(host::REQUEST_MAX_BYTES + 1, 1), "request of 4097 bytes, at most 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto parsed = host::parseRequest(c.payload);
        ASSERT_TRUE(std::holds_alternative<Refusal>(parsed));
        EXPECT_EQ(std::get<Refusal>(parsed).message, c.message);
    }
}

TEST(StartRequest, AnswersAndRefusalsParseBack) {
    // The length 18 is given because a plain C string would stop at the zero byte: 1 bell, 14
    // letters and spaces, 2 for the line end, 1 zero. The literal is split after \x07 because C
    // and a are hex digits and would join the escape.
    host::StartAnswer answer{3, std::string("\x07"
                                            "Can not remove\r\n\0x",
                                            18)};
    auto parsed = host::parseAnswer(payloadOf(host::encodeAnswer(answer)));
    ASSERT_TRUE(std::holds_alternative<host::StartAnswer>(parsed));
    EXPECT_EQ(std::get<host::StartAnswer>(parsed), answer);
    EXPECT_EQ(std::get<Refusal>(host::parseAnswer(payloadOf(host::encodeRefusal("not yours")))).message, "not yours");
    // No bytes at all, one byte, and a first byte of 9 must each come back as a refusal.
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{}, {0}, {9, 0}})
        EXPECT_TRUE(std::holds_alternative<Refusal>(host::parseAnswer(bad))) << bad.size();
}

}  // namespace
