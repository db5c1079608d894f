#include "winhost/close_prompt.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "winhost/win_console.h"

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

}  // namespace

bool alone_on_console() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

void press_any_key_to_close(HANDLE input, HANDLE output, HANDLE wake) {
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleMode(input, &mode) || !GetConsoleScreenBufferInfo(output, &info)) return;
    const COORD at = info.dwCursorPosition;
    const auto width = static_cast<SHORT>(
        std::min<int>(static_cast<int>(prompt.size()), info.dwSize.X - at.X));
    std::vector<CHAR_INFO> under(static_cast<std::size_t>(std::max<SHORT>(width, 1)));
    SMALL_RECT area{at.X, at.Y, static_cast<SHORT>(at.X + width - 1), at.Y};
    const bool kept = width > 0 && ReadConsoleOutputW(output, under.data(), COORD{width, 1},
                                                      COORD{0, 0}, &area);
    // Keys typed before the prompt shows do not answer it.
    FlushConsoleInputBuffer(input);
    DWORD written = 0;
    WriteConsoleW(output, prompt.data(), static_cast<DWORD>(width), &written, nullptr);
    for (;;) {
        HANDLE handles[2] = {input, wake};
        const DWORD count = wake != nullptr ? 2 : 1;
        if (WaitForMultipleObjects(count, handles, FALSE, INFINITE) != WAIT_OBJECT_0) break;
        INPUT_RECORD records[16];
        DWORD taken = 0;
        if (!ReadConsoleInputW(input, records, 16, &taken)) break;
        if (key_pressed_in(records, taken)) break;
    }
    if (kept) {
        area = SMALL_RECT{at.X, at.Y, static_cast<SHORT>(at.X + width - 1), at.Y};
        WriteConsoleOutputW(output, under.data(), COORD{width, 1}, COORD{0, 0}, &area);
    }
    SetConsoleCursorPosition(output, at);
}

}  // namespace relevel
