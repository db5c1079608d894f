#include "charset/cp437.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace relevel {
namespace {

// The system's own IBM437 table, UTF-8 encoded; empty when it has none.
#ifdef _WIN32
std::string system_ibm437_to_utf8(uint8_t byte) {
    constexpr UINT ibm437 = 437;
    const char in[1] = {static_cast<char>(byte)};
    wchar_t wide[2] = {};
    int n = MultiByteToWideChar(ibm437, MB_ERR_INVALID_CHARS, in, 1, wide, 2);
    char out[8] = {};
    int m = n == 1 ? WideCharToMultiByte(CP_UTF8, 0, wide, 1, out, sizeof out, nullptr, nullptr)
                   : 0;
    return std::string(out, static_cast<std::size_t>(m));
}
#else
std::string system_ibm437_to_utf8(uint8_t byte) {
    iconv_t cd = iconv_open("UTF-8", "IBM437");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* in_p = in;
    char* out_p = out;
    size_t in_left = 1;
    size_t out_left = sizeof out;
    size_t rc = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return {};
    return std::string(out, out_p);
}
#endif

TEST(Cp437, UpperHalfMatchesTheSystemsIbm437AndTypesBack) {
    ASSERT_FALSE(system_ibm437_to_utf8(0xC9).empty()) << "the system has no IBM437 table";
    for (int b = 128; b < 256; ++b) {
        SCOPED_TRACE(b);
        std::string expected = system_ibm437_to_utf8(static_cast<uint8_t>(b));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(cp437_to_utf8(static_cast<uint8_t>(b)), expected);
        EXPECT_EQ(utf8_to_cp437(expected), std::optional<uint8_t>(b));
    }
}

TEST(Cp437, ControlBytesShowAsGlyphsNeverAsControlCodes) {
    struct Case { uint8_t byte; char32_t glyph; };
    for (Case c : {Case{0, U' '}, Case{1, U'\u263A'}, Case{7, U'\u2022'}, Case{10, U'\u25D9'},
                   Case{13, U'\u266A'}, Case{27, U'\u2190'}, Case{31, U'\u25BC'},
                   Case{127, U'\u2302'}}) {
        EXPECT_EQ(cp437_to_unicode(c.byte), c.glyph) << int(c.byte);
    }
    for (int b = 0; b < 256; ++b) {
        for (char ch : cp437_to_utf8(static_cast<uint8_t>(b))) {
            auto u = static_cast<uint8_t>(ch);
            EXPECT_FALSE(u < 0x20 || u == 0x7F) << "byte " << b;
        }
    }
}

TEST(Cp437, TypedCharactersWithoutACp437FormGiveNone) {
    for (std::string s : {"\xe2\x82\xac" /* euro */, "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\x07",
                          "\x1b", "\x7f"}) {
        EXPECT_EQ(utf8_to_cp437(s), std::nullopt) << s;
    }
    EXPECT_EQ(utf8_to_cp437("A"), std::optional<uint8_t>('A'));
    EXPECT_EQ(utf8_to_cp437("\xe2\x98\xba"), std::optional<uint8_t>(1));  // the glyph of 1
}

// A text for a DOS screen or file: every CP437 glyph back to its byte, line ends as they
// are, and a '?' for a character CP437 lacks or a sequence that is no UTF-8.
TEST(Cp437, AUtf8TextGoesBackToItsBytes) {
    std::string every;
    for (int b = 32; b < 256; ++b) every += static_cast<char>(b);
    EXPECT_EQ(utf8_text_to_cp437(cp437_text_to_utf8(every)), every);
    EXPECT_EQ(utf8_text_to_cp437("M\xc3\x96NCHEN\n"), "M\x99NCHEN\n");
    EXPECT_EQ(utf8_text_to_cp437("1 \xe2\x82\xac, \xff and \xc3"), "1 ?, ? and ?");
}

TEST(Cp437, MalformedUtf8GivesNone) {
    for (std::string s : {"\xc0\x80", "\xc1\xbf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xc3",
                          "\xc3" "A", "\xe2\x82", "\x80", "\xff", "\xc3\xa9\xa9", ""}) {
        EXPECT_EQ(utf8_to_cp437(s), std::nullopt) << testing::PrintToString(s);
    }
}

TEST(Cp437, AsciiStandInsArePrintableAndDrawTheFrame) {
    std::string frame_chars = "\xC9\xCD\xBB\xBA\xC8\xBC\xCC\xB9\xB3\xC4\xDA\xC5";
    std::string shown;
    for (char c : frame_chars) shown += cp437_to_ascii(static_cast<uint8_t>(c));
    EXPECT_EQ(shown, "+-+|++++|-++");
    EXPECT_EQ(cp437_to_ascii('A'), 'A');
    EXPECT_EQ(cp437_to_ascii('~'), '~');
    EXPECT_EQ(cp437_to_ascii(0), ' ');
    for (uint8_t b : {128, 176, 219, 224, 255}) EXPECT_EQ(cp437_to_ascii(b), '?') << int(b);
    for (int b = 0; b < 256; ++b) {
        char c = cp437_to_ascii(static_cast<uint8_t>(b));
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << b;
    }
}

// A host path on its way to a terminal: nothing in it can act on the terminal or change
// how the text around it is shown.
TEST(HostText, ControlsAreGlyphsAndFormatCharactersVisibleEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"/srv/bbs/Z\xc3\xbcrich", "/srv/bbs/Z\xc3\xbcrich"},      // UTF-8 as it is
        {"/srv/a\x1b]0;x\x07", "/srv/a\xe2\x86\x90]0;x\xe2\x80\xa2"},  // ESC and BEL as glyphs
        {"a\xc2\x9d" "b", "a\xe2\x94\xac\xc2\xa5" "b"},             // C1 OSC: its bytes' glyphs
        {"a\xff" "b", "a\xc2\xa0" "b"},                            // no UTF-8: the byte's glyph
        {"/srv/\xe2\x80\xae" "txt.exe", "/srv/<U+202E>txt.exe"},   // right-to-left override
        {"a\xe2\x80\x8b" "b\xef\xbb\xbf" "c", "a<U+200B>b<U+FEFF>c"},  // zero widths
        {"a\xe2\x80\xa8" "b", "a<U+2028>b"},                       // line separator
        {"a\xc2\xad" "b", "a<U+00AD>b"},                           // soft hyphen
        {"a\xf3\xa0\x80\x81" "b", "a<U+E0001>b"},                  // a tag
    };
    for (const auto& [host, shown] : cases)
        EXPECT_EQ(host_text_to_utf8(host), shown) << testing::PrintToString(host);
}

}  // namespace
}  // namespace relevel
