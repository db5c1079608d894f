#include <gtest/gtest.h>

#include <string>

#include "wcdata/record_access.h"

namespace relevel {
namespace {

RecordBuffer bytes_of(const std::string& s) { return RecordBuffer(s.begin(), s.end()); }

struct CountedCase {
    std::string buffer;
    std::size_t p, m;
    std::string text;
    uint8_t length;
};

class CountedField : public testing::TestWithParam<CountedCase> {};

TEST_P(CountedField, GivesTextAndLengthByteAsFound) {
    const CountedCase& c = GetParam();
    const CountedText field = read_counted_field(bytes_of(c.buffer), c.p, c.m);
    EXPECT_EQ(field.text, c.text);
    EXPECT_EQ(field.length, c.length);
}

using namespace std::string_literals;
INSTANTIATE_TEST_SUITE_P(
    Cases, CountedField,
    testing::Values(
        CountedCase{"\x00"s "ABCDEFGHIJ", 0, 10, "", 0},
        CountedCase{"\x0A" "ABCDEFGHIJ", 0, 10, "ABCDEFGHIJ", 10},
        CountedCase{"\x0B" "ABCDEFGHIJK", 0, 10, "", 11},
        CountedCase{"\xFF" "ABCDEFGHIJ", 0, 10, "", 255},
        CountedCase{"xx\x03" "abcdef", 2, 10, "abc", 3},
        CountedCase{"\x05" "A B  Z", 0, 10, "A B  ", 5},
        CountedCase{"\x04" "A\0\0B"s, 0, 10, "A\0\0B"s, 4},
        // Beyond the buffer's end bytes read as spaces, never from outside it.
        CountedCase{"\x06" "AB", 0, 10, "AB    ", 6},
        CountedCase{"AB", 5, 10, "", 32}));

TEST(WordField, IsUnsignedLittleEndian) {
    struct {
        std::string bytes;
        uint16_t value;
    } cases[] = {{"\xFF\xFF", 65535}, {"\x00\x80"s, 32768}, {"\x01\x00"s, 1}, {"\x00\x01"s, 256}};
    for (const auto& c : cases) EXPECT_EQ(read_word_field(bytes_of(c.bytes), 0), c.value);
    EXPECT_EQ(read_word_field(bytes_of("ab\x34\x12"), 2), 0x1234);
    EXPECT_EQ(read_word_field(bytes_of("\x07"), 0), 0x2007);  // the high byte lies beyond
}

TEST(LongField, IsSignedLittleEndian) {
    struct {
        std::string bytes;
        int32_t value;
    } cases[] = {{"\xFF\xFF\xFF\xFF", -1},
                 {"\x01\x00\x00\x00"s, 1},
                 {"\x00\x00\x00\x80"s, INT32_MIN},
                 {"\xFF\xFF\xFF\x7F", INT32_MAX},
                 {"\x78\x56\x34\x12", 0x12345678}};
    for (const auto& c : cases) EXPECT_EQ(read_long_field(bytes_of(c.bytes), 0), c.value);
    EXPECT_EQ(read_long_field(bytes_of(""), 0), 0x20202020);
}

TEST(MakeCountedField, LengthThenTextPaddedWithSpaces) {
    struct {
        std::string t;
        std::size_t w;
        std::string field;
    } cases[] = {{"ABC", 10, "\x03" "ABC       "},
                 {"ABCDEFGHIJ", 10, "\x0A" "ABCDEFGHIJ"},
                 {"", 10, "\x00"s "          "},
                 {"a b", 5, "\x03" "a b  "},
                 // A text longer than the area is cut, and its length byte with it.
                 {"ABCDEFGHIJKL", 10, "\x0A" "ABCDEFGHIJ"}};
    for (const auto& c : cases) EXPECT_EQ(make_counted_field(c.t, c.w), c.field) << c.t;
}

TEST(RecordPosition, MultipliesWithoutOverflow) {
    EXPECT_EQ(record_position(0, 592), 0);
    EXPECT_EQ(record_position(3, 592), 1776);
    EXPECT_EQ(record_position(32767, 32767), int64_t{1073676289});
    EXPECT_EQ(record_position(70000, 32767), int64_t{2293690000});
}

}  // namespace
}  // namespace relevel
