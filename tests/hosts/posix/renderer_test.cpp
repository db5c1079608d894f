#include "hosts/posix/renderer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <string>

#include "charset/cp437.h"
#include "platform/run_time_error.h"
#include "vterm_screen.h"

namespace relevel {
namespace {

using testing_vterm::ShownCell;
using testing_vterm::VtermScreen;

struct CaptureSink final : OutputSink {
    void write(std::string_view bytes) override { bytes_ += bytes; }
    std::string take() { return std::exchange(bytes_, {}); }
    std::string bytes_;
};

// The SGR sequences (ESC [ ... m) in a stretch of output.
int count_sgr(const std::string& out) {
    int n = 0;
    for (std::size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 2)) {
        std::size_t end = out.find_first_not_of("0123456789;", i + 2);
        if (end != std::string::npos && out[end] == 'm') ++n;
    }
    return n;
}

struct RendererTest : ::testing::Test {
    std::string frame() {
        renderer.render(screen);
        return sink.take();
    }
    CaptureSink sink;
    ShadowScreen screen;
    OutputCharset utf8{"UTF-8"};
    TerminalRenderer renderer{sink, false, utf8};
};

TEST_F(RendererTest, FirstFramePaintsTheMainScreenThenNothingChangesNothingIsSent) {
    std::string first = frame();
    EXPECT_GE(first.size(), 2000u);
    for (const char* alternate : {"?1049", "?1047", "?47"}) {
        EXPECT_EQ(first.find(alternate), std::string::npos) << alternate;
    }
    EXPECT_EQ(frame(), "");
}

TEST_F(RendererTest, OneChangedCellSendsAFewBytes) {
    frame();
    screen.move_to(12, 40);
    screen.put("X");
    std::string out = frame();
    EXPECT_LT(out.size(), 32u) << testing::PrintToString(out);
    EXPECT_NE(out.find('X'), std::string::npos);
}

TEST_F(RendererTest, PrintsBetweenTwoFramesSendOnlyTheFinalState) {
    frame();
    screen.move_to(5, 10);
    screen.put("AAAA");
    screen.move_to(5, 10);
    screen.put("BBBB");
    screen.move_to(7, 10);
    screen.put("Z");
    screen.move_to(7, 10);
    screen.put(" ");  // back as it was: nothing to send for it
    std::string out = frame();
    EXPECT_NE(out.find("BBBB"), std::string::npos);
    EXPECT_EQ(out.find('A'), std::string::npos);
    EXPECT_EQ(out.find('Z'), std::string::npos);
    EXPECT_EQ(out.find("7;10H"), std::string::npos);
}

TEST_F(RendererTest, ColourCodesAreSentOnlyWhenThePairChanges) {
    frame();
    screen.set_colours(14, 1);
    screen.move_to(3, 1);
    screen.put("AAAAA");
    screen.set_colours(11, 1);
    screen.put("BBBBB");
    screen.move_to(9, 1);
    screen.put("CCCCC");
    EXPECT_EQ(count_sgr(frame()), 2);

    screen.move_to(20, 1);
    screen.put("DDDDD");  // still 11 on 1, as the terminal already has it
    EXPECT_EQ(count_sgr(frame()), 0);
}

TEST_F(RendererTest, InvalidatePaintsEverythingAgain) {
    frame();
    renderer.invalidate();
    EXPECT_GE(frame().size(), 2000u);
}

TEST(FdSink, AWriteFailureIsDeviceIoError) {
    int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    FdSink sink(fd);
    try {
        sink.write("x");
        ADD_FAILURE() << "no error";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number, runtime_err::device_io);
    }
    close(fd);
}

// The renderer's bytes fed into a real terminal emulator show the shadow screen cell by
// cell: characters, colours and attributes, and the cursor.
struct Mode {
    const char* name;
    bool monochrome;
    const char* codeset;
};

// An 8-bit terminal in a character set: the bytes it shows as characters, 0xA0-0xFF, in
// UTF-8, for libvterm, which knows no other set. Fails on a byte 0x80-0x9F, which such a
// terminal takes as a C1 control.
class EightBitTerminal {
public:
    explicit EightBitTerminal(const char* codeset)
        : to_utf8_(iconv_open("UTF-8", codeset)), from_utf8_(iconv_open(codeset, "UTF-8")) {}
    ~EightBitTerminal() {
        iconv_close(to_utf8_);
        iconv_close(from_utf8_);
    }
    std::string shown(const std::string& bytes) const {
        std::string out;
        for (char c : bytes) {
            const auto b = static_cast<uint8_t>(c);
            EXPECT_FALSE(b >= 0x80 && b <= 0x9F) << "a C1 control";
            out += b < 0x80 ? std::string(1, c) : convert(to_utf8_, std::string(1, c));
        }
        return out;
    }
    // True when the set has one printable byte, 0xA0-0xFF, for the character.
    bool has(char32_t ch) const {
        std::string utf8;
        append_utf8(utf8, ch);
        const std::string own = convert(from_utf8_, utf8);
        return own.size() == 1 && static_cast<uint8_t>(own[0]) >= 0xA0;
    }

private:
    static std::string convert(iconv_t cd, std::string in) {
        char buffer[16];
        char* from = in.data();
        std::size_t left = in.size();
        char* to = buffer;
        std::size_t room = sizeof buffer;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &from, &left, &to, &room) == static_cast<std::size_t>(-1)) return {};
        return std::string(buffer, static_cast<std::size_t>(to - buffer));
    }
    iconv_t to_utf8_;
    iconv_t from_utf8_;
};

// What a terminal in the mode's character set shows for a CP437 byte: its glyph in UTF-8;
// in an 8-bit set the glyph where the set has it as a printable byte, otherwise the
// ASCII stand-in; in ASCII the stand-in.
char32_t shown_glyph(const Mode& mode, const EightBitTerminal& set, uint8_t byte) {
    const char32_t glyph = cp437_to_unicode(byte);
    const std::string_view codeset = mode.codeset;
    if (codeset == "UTF-8") return glyph;
    const bool own = codeset != "ANSI_X3.4-1968" && glyph >= 0x80 && set.has(glyph);
    const bool ascii = glyph >= 0x20 && glyph < 0x7F;
    return own || ascii ? glyph : char32_t(cp437_to_ascii(byte));
}

class RenderedInTerminal : public ::testing::TestWithParam<Mode> {
protected:
    ShownCell expected(const Cell& cell) const {
        static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        ShownCell e{};
        e.ch = shown_glyph(GetParam(), eight_bit, cell.ch);
        if (GetParam().monochrome) {
            e.foreground = e.background = -1;
            e.reverse = cell.background >= 7;
            e.bold = !e.reverse && cell.foreground >= 8;
            e.blink = !e.reverse && cell.foreground >= 16;
        } else {
            e.foreground = ansi[cell.foreground & 7] + (cell.foreground & 8);
            e.background = ansi[cell.background & 7];
            e.blink = cell.foreground >= 16;
        }
        return e;
    }

    void show() {
        renderer.render(screen);
        std::string out = sink.take();
        const std::string_view codeset = GetParam().codeset;
        if (codeset == "ANSI_X3.4-1968") {
            for (char c : out) ASSERT_LT(static_cast<uint8_t>(c), 0x80);
        }
        terminal.feed(codeset == "UTF-8" ? out : eight_bit.shown(out));
    }

    void expect_same_screen() {
        for (int r = 1; r <= screen_rows; ++r) {
            for (int c = 1; c <= screen_columns; ++c) {
                ShownCell want = expected(screen.cell(r, c));
                ShownCell got = terminal.cell(r, c);
                ASSERT_EQ(got.ch, want.ch) << "row " << r << " column " << c;
                ASSERT_EQ(got.foreground, want.foreground) << "row " << r << " column " << c;
                ASSERT_EQ(got.background, want.background) << "row " << r << " column " << c;
                ASSERT_EQ(got.bold, want.bold) << "row " << r << " column " << c;
                ASSERT_EQ(got.blink, want.blink) << "row " << r << " column " << c;
                ASSERT_EQ(got.reverse, want.reverse) << "row " << r << " column " << c;
            }
        }
        EXPECT_EQ(terminal.cursor_row(), screen.row());
        EXPECT_EQ(terminal.cursor_column(), screen.column());
    }

    CaptureSink sink;
    ShadowScreen screen;
    OutputCharset charset{GetParam().codeset};
    TerminalRenderer renderer{sink, GetParam().monochrome, charset};
    EightBitTerminal eight_bit{GetParam().codeset};
    VtermScreen terminal;
};

TEST_P(RenderedInTerminal, EveryByteAndColourPairShowsAsTheShadowScreen) {
    // Every byte and all 256 colour pairs, the last cell of row 25 included.
    for (int i = 0; i < screen_rows * screen_columns; ++i) {
        screen.set_colours(i % 32, (i / 32) % 8);
        screen.move_to(i / screen_columns + 1, i % screen_columns + 1);
        screen.put(std::string(1, static_cast<char>(i % 256)));
    }
    screen.move_to(13, 41);
    show();
    expect_same_screen();

    // Then a few changes here and there, and one more full frame.
    screen.set_colours(15, 1);
    screen.move_to(1, 1);
    screen.put("top");
    screen.move_to(25, 78);
    screen.put("end");
    screen.set_colours(7, 0);
    screen.move_to(24, 80);
    screen.put("w");
    screen.move_to(2, 5);
    show();
    expect_same_screen();
    renderer.invalidate();
    show();
    expect_same_screen();
}

TEST_P(RenderedInTerminal, ControlBytesInATextShowAsGlyphsAndLeaveTheScreenIntact) {
    screen.set_colours(7, 1);
    screen.clear();
    screen.move_to(1, 1);
    screen.put(std::string("\xC9") + std::string(77, '\xCD') + "\xBB");
    screen.move_to(25, 1);
    screen.put(std::string("\xC8") + std::string(77, '\xCD') + "\xBC");
    show();
    // A user name as a data file might hold it: clear screen, bell, retitle, CSI, cursor home.
    screen.move_to(12, 10);
    screen.set_colours(14, 1);
    screen.put("EVIL\x1b[2J\x07\x1b]0;owned\x07\x9b" "1;1H\x1b" "c\r\n\x08\x7f" "END");
    screen.move_to(14, 20);
    show();
    expect_same_screen();
}

INSTANTIATE_TEST_SUITE_P(Modes, RenderedInTerminal,
                         ::testing::Values(Mode{"colour", false, "UTF-8"},
                                           Mode{"monochrome", true, "UTF-8"},
                                           Mode{"colour_ascii", false, "ANSI_X3.4-1968"},
                                           Mode{"monochrome_ascii", true, "ANSI_X3.4-1968"},
                                           Mode{"colour_latin1", false, "ISO-8859-1"},
                                           Mode{"colour_koi8", false, "KOI8-R"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace relevel
