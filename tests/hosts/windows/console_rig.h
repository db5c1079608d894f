#pragma once
// The test's console: the input and the screen buffer of the console the test program
// runs in (opened by name, whatever its standard handles are), the buffer and window set
// to a given size, and the console's settings put back afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace relevel::testing_winhost {

inline HANDLE open_console(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

class ConsoleRig {
public:
    ConsoleRig() : input(open_console(L"CONIN$")), output(open_console(L"CONOUT$")) {
        GetConsoleMode(input, &input_mode_);
        GetConsoleMode(output, &output_mode_);
        GetConsoleCursorInfo(output, &cursor_);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(output, &info);
        attributes_ = info.wAttributes;
    }
    ~ConsoleRig() {
        SetConsoleMode(input, input_mode_);
        SetConsoleMode(output, output_mode_);
        SetConsoleCursorInfo(output, &cursor_);
        SetConsoleTextAttribute(output, attributes_);
        CloseHandle(input);
        CloseHandle(output);
    }
    ConsoleRig(const ConsoleRig&) = delete;
    ConsoleRig& operator=(const ConsoleRig&) = delete;

    bool ok() const { return input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE; }

    // A buffer of width x height showing the window at (left, top) of columns x rows.
    bool resize(SHORT width, SHORT height, SHORT left, SHORT top, SHORT columns, SHORT rows) {
        // The window must fit the buffer before and after: shrink it first.
        SMALL_RECT tiny{0, 0, 0, 0};
        SMALL_RECT window{left, top, static_cast<SHORT>(left + columns - 1),
                          static_cast<SHORT>(top + rows - 1)};
        return SetConsoleWindowInfo(output, TRUE, &tiny) &&
               SetConsoleScreenBufferSize(output, COORD{width, height}) &&
               SetConsoleWindowInfo(output, TRUE, &window);
    }

    CONSOLE_SCREEN_BUFFER_INFO info() const {
        CONSOLE_SCREEN_BUFFER_INFO i{};
        GetConsoleScreenBufferInfo(output, &i);
        return i;
    }

    // The cells of a row of the buffer, columns first..last (0-based buffer coordinates).
    std::vector<CHAR_INFO> read(SHORT y, SHORT first, SHORT last) const {
        std::vector<CHAR_INFO> cells(static_cast<std::size_t>(last - first + 1));
        SMALL_RECT area{first, y, last, y};
        if (!ReadConsoleOutputW(output, cells.data(),
                                COORD{static_cast<SHORT>(cells.size()), 1}, COORD{0, 0},
                                &area)) {
            ADD_FAILURE() << "ReadConsoleOutputW failed: " << GetLastError();
        }
        return cells;
    }
    CHAR_INFO at(SHORT x, SHORT y) const { return read(y, x, x)[0]; }
    std::wstring text(SHORT y, SHORT first, SHORT last) const {
        std::wstring t;
        for (const CHAR_INFO& c : read(y, first, last)) t += c.Char.UnicodeChar;
        return t;
    }

    // Fills the whole buffer with ch in attributes.
    void fill(wchar_t ch, WORD attributes) const {
        CONSOLE_SCREEN_BUFFER_INFO i = info();
        DWORD cells = static_cast<DWORD>(i.dwSize.X) * static_cast<DWORD>(i.dwSize.Y);
        DWORD done = 0;
        FillConsoleOutputCharacterW(output, ch, cells, COORD{0, 0}, &done);
        FillConsoleOutputAttribute(output, attributes, cells, COORD{0, 0}, &done);
    }

    HANDLE input;
    HANDLE output;

private:
    DWORD input_mode_ = 0;
    DWORD output_mode_ = 0;
    CONSOLE_CURSOR_INFO cursor_{};
    WORD attributes_ = 0;
};

}  // namespace relevel::testing_winhost
