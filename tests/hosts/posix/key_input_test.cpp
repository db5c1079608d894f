#include "hosts/posix/key_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace relevel {
namespace {

TEST(KeyLength, SplitsInputIntoWholeKeys) {
    TypedCharset utf8("UTF-8");
    TypedCharset latin1("ISO-8859-1");
    TypedCharset gb18030("GB18030");  // characters of one, two and four bytes
    struct Case { std::string input; TypedCharset& charset; std::size_t length; };
    const Case cases[] = {
        {"", utf8, 0},
        {"ab", utf8, 1},
        {"\r", utf8, 1},
        {"\x1b", utf8, 0},             // more may come
        {"\x1b[", utf8, 0},
        {"\x1b[A", utf8, 3},           // cursor up
        {"\x1b[15~x", utf8, 5},        // F5
        {"\x1b[1;5C", utf8, 6},        // Ctrl-Right
        {"\x1b[1;5", utf8, 0},
        {"\x1b[" + std::string(100, '0'), utf8, 32},  // endless parameters are broken off
        {"\x1bOP", utf8, 3},           // F1
        {"\x1bO", utf8, 0},
        {"\x1b[[A", utf8, 4},          // F1 on the Linux console
        {"\x1b[[", utf8, 0},
        {"\x1bx", utf8, 2},            // Alt-x
        {"\x1b\x1b[A", utf8, 1},       // Esc, then cursor up
        {"\x1b[1\x01", utf8, 3},       // broken off by a control byte
        // A terminal's reports: control strings up to BEL or ST, never past an Enter.
        {"\x1b]l title\x1b\\x", utf8, 11},
        {"\x1b]11;rgb:0000/0000/0000\ax", utf8, 24},
        {"\x1bP1$r0m\x1b\\", utf8, 9},
        {"\x1b]l tit", utf8, 0},
        {"\x1b]l title\x1b", utf8, 0},
        // One that an Enter or an ESC that begins no ST breaks off was an Alt key.
        {"\x1b]l ti\rDONOR", utf8, 2},
        {"\x1b]l ti\x1b[A", utf8, 2},
        {"\x1bXOR\r", utf8, 2},
        {"\x1b]" + std::string(600, 'x'), utf8, 512},
        {"\xc3\xa9x", utf8, 2},
        {"\xc3\xa9x", latin1, 1},
        {"\xe2\x82", utf8, 0},
        {"\xe2\x82\xac", utf8, 3},
        {"\xf0\x9f\x98\x80x", utf8, 4},  // U+1F600: a lead byte F0h begins four bytes
        {"\xf0\x9f\x98", utf8, 0},
        {"\x81\x30\x87\x32x", gb18030, 4},  // the longest characters a set has
        {"\x81\x30\x87", gb18030, 0},
        {"\xa8\xa6x", gb18030, 2},
        {"\xc3" "A", utf8, 1},         // bad continuation: the lead byte alone
        {"\xff", utf8, 1},
        {"\xd6NOR", latin1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_length(c.input, c.charset), c.length) << testing::PrintToString(c.input);
    }
}

TEST(ClassifyKey, TellsTheLineEditorWhatEachKeyIs) {
    TypedCharset utf8("UTF-8");
    TypedCharset latin1("ISO-8859-1");
    TypedCharset koi8("KOI8-R");
    TypedCharset gb18030("GB18030");
    TypedCharset ascii("ANSI_X3.4-1968");
    using K = Key::Kind;
    struct Case {
        std::string key;
        TypedCharset& charset;
        K kind;
        uint8_t ch;  // for a character
    };
    const Case cases[] = {
        {"\r", utf8, K::carriage_return, 0},
        {"\n", utf8, K::line_feed, 0},
        {"\x7f", utf8, K::backspace, 0},
        {"\b", utf8, K::backspace, 0},
        {"\x1b", utf8, K::other, 0},
        {"\x1b[A", utf8, K::other, 0},
        {"\x1bx", utf8, K::other, 0},
        {"A", utf8, K::character, 'A'},
        {"\t", utf8, K::character, '\t'},      // control bytes are characters too
        {std::string(1, '\0'), utf8, K::character, 0},
        {"\x01", latin1, K::character, 1},
        {"\xc3\x96", utf8, K::character, 0x99},  // Ö
        {"\xd6", latin1, K::character, 0x99},    // Ö in ISO-8859-1 is the same CP437 byte
        {"\xe2\x98\xba", utf8, K::character, 1},  // ☺ is CP437 1
        {"\xe2\x82\xac", utf8, K::unmapped, 0},   // € is not in CP437
        {"\xf0\x9f\x98\x80", utf8, K::unmapped, 0},  // nor is any character past U+FFFF
        {"\x81\x30\x87\x32", gb18030, K::character, 0x8e},  // Ä in four bytes
        {"\xa4", latin1, K::unmapped, 0},         // nor is ¤
        {"\xc3", utf8, K::unmapped, 0},           // a broken UTF-8 sequence
        {"\xe9", utf8, K::unmapped, 0},
        {"\xe9", ascii, K::unmapped, 0},          // above ASCII in the C locale
        {"\xa0", latin1, K::character, 0xff},     // no-break space
        {"\xc2", koi8, K::unmapped, 0},           // Cyrillic б: not in CP437
        {"\x9a", koi8, K::character, 0xff},       // KOI8-R's no-break space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.key));
        const Key key = classify_key(c.key, c.charset);
        EXPECT_EQ(key.kind, c.kind);
        if (c.kind == K::character) {
            EXPECT_EQ(key.ch, c.ch);
        }
    }
}

TEST(TypedCharset, AnUnknownSetTypesAsciiOnly) {
    TypedCharset unknown("NO-SUCH-SET");
    EXPECT_FALSE(unknown.is_utf8());
    EXPECT_EQ(classify_key("a", unknown).kind, Key::Kind::character);
    EXPECT_EQ(classify_key("\xd6", unknown).kind, Key::Kind::unmapped);
    EXPECT_EQ(key_length("\xd6\xd6", unknown), 1u);
}

}  // namespace
}  // namespace relevel
