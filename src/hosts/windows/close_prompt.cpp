#include "hosts/windows/close_prompt.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "hosts/windows/win_console.h"

namespace relevel {

namespace {

constexpr std::wstring_view prompt = L"Press any key to close this window.";

// Whether input records hold the press of a key of its own.
bool key_pressed_in(const INPUT_RECORD* records, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        if (key.bKeyDown && !modifier_only(key.wVirtualKeyCode)) return true;
    }
    return false;
}

// The cells of a rectangle of the buffer, to be put back as they were.
class KeptCells {
public:
    KeptCells(HANDLE output, SMALL_RECT area)
        : output_(output), area_(area), size_{static_cast<SHORT>(area.Right - area.Left + 1),
                                              static_cast<SHORT>(area.Bottom - area.Top + 1)} {
        cells_.resize(static_cast<std::size_t>(std::max<SHORT>(size_.X, 0)) *
                      static_cast<std::size_t>(std::max<SHORT>(size_.Y, 0)));
        SMALL_RECT read = area_;
        kept_ = !cells_.empty() &&
                ReadConsoleOutputW(output_, cells_.data(), size_, COORD{0, 0}, &read);
    }
    void put_back() const {
        if (!kept_) return;
        SMALL_RECT area = area_;
        WriteConsoleOutputW(output_, cells_.data(), size_, COORD{0, 0}, &area);
    }

private:
    HANDLE output_;
    SMALL_RECT area_;
    COORD size_;
    std::vector<CHAR_INFO> cells_;
    bool kept_ = false;
};

void wait_for_a_key(HANDLE input, HANDLE wake) {
    for (;;) {
        HANDLE handles[2] = {input, wake};
        const DWORD count = wake != nullptr ? 2 : 1;
        if (WaitForMultipleObjects(count, handles, FALSE, INFINITE) != WAIT_OBJECT_0) return;
        INPUT_RECORD records[16];
        DWORD taken = 0;
        if (!ReadConsoleInputW(input, records, 16, &taken)) return;
        if (key_pressed_in(records, taken)) return;
    }
}

}  // namespace

bool alone_on_console() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

void press_any_key_to_close(HANDLE input, HANDLE output, HANDLE wake, bool below_screen) {
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleMode(input, &mode) || !GetConsoleScreenBufferInfo(output, &info)) return;
    const COORD cursor = info.dwCursorPosition;
    const SMALL_RECT window = info.srWindow;
    COORD at = cursor;
    if (below_screen) {
        // The first row below the screen, or the cursor's row below the line after the run.
        at = COORD{window.Left,
                   std::max<SHORT>(cursor.Y, static_cast<SHORT>(window.Top + screen_rows))};
    }
    const bool grown = at.Y >= info.dwSize.Y &&
                       SetConsoleScreenBufferSize(output, COORD{info.dwSize.X,
                                                                static_cast<SHORT>(at.Y + 1)});
    if (at.Y >= info.dwSize.Y && !grown) at = cursor;  // no row can be had: at the cursor
    const auto width = static_cast<SHORT>(
        std::min<int>(static_cast<int>(prompt.size()), info.dwSize.X - at.X));
    const KeptCells under(output,
                          SMALL_RECT{at.X, at.Y, static_cast<SHORT>(at.X + width - 1), at.Y});
    // Keys typed before the prompt shows do not answer it.
    FlushConsoleInputBuffer(input);
    // Written into the cells, in the console's own colours, so that it neither wraps nor
    // scrolls; the cursor waits after it.
    write_cells(output, at, prompt.substr(0, static_cast<std::size_t>(std::max<SHORT>(width, 0))),
                info.wAttributes);
    // A cursor below the window moves the window down to it.
    SetConsoleCursorPosition(
        output, COORD{static_cast<SHORT>(std::min<int>(at.X + width, info.dwSize.X - 1)), at.Y});
    CONSOLE_SCREEN_BUFFER_INFO waiting{};
    const bool scrolled = GetConsoleScreenBufferInfo(output, &waiting) &&
                          waiting.srWindow.Top != window.Top;
    wait_for_a_key(input, wake);
    under.put_back();
    SetConsoleCursorPosition(output, cursor);
    if (scrolled) {
        SetConsoleWindowInfo(output, TRUE, &window);
        // The window's cells written again as they are: a console that draws only what
        // changed (Wine's in a terminal) shows them again where the scroll took them away.
        const KeptCells shown(output, window);
        shown.put_back();
    }
    if (grown) SetConsoleScreenBufferSize(output, info.dwSize);
}

}  // namespace relevel
