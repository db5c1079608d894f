#pragma once
// The screen side that the consoles of every host share: every operation works on an
// 80x25 ShadowScreen, prints change only that screen, and the host draws a frame of it on
// its display at the points where output may go. The pacing of those frames is here too:
// at most 30 a second at present_due, at once elsewhere.
#include <chrono>
#include <string_view>

#include "hosted_console/shadow_screen.h"
#include "platform/console.h"

namespace relevel {

class ShadowConsole : public Console {
public:
    void clear_screen() override;
    void move_to(int row, int column) override;
    void move_to_row(int row) override;
    void move_to_column(int column) override;
    void print(std::string_view text) override;
    void print_line_end() override;
    void set_colours(int foreground, int background) override;

    const ShadowScreen& screen() const { return screen_; }

protected:
    using Clock = std::chrono::steady_clock;
    static constexpr auto frame_interval = std::chrono::microseconds(1'000'000 / 30);

    // For present_due: true when the screen changed and a frame is due, the first one or
    // one a frame interval after the last. Reads the clock only every so many calls, as
    // many as make about a millisecond, so that a call costs next to nothing.
    bool frame_due();
    // Whether the screen changed and a frame interval has passed since the last frame.
    bool changed_and_interval_passed() const {
        return dirty_ && Clock::now() - last_frame_ >= frame_interval;
    }
    // To be called when a frame of the screen has been drawn.
    void framed();

    ShadowScreen screen_;
    bool dirty_ = false;  // the screen changed since the last frame
    bool framed_once_ = false;

private:
    Clock::time_point last_frame_{};
    // frame_due looks at the clock once every due_stride_ calls.
    int due_stride_ = 1;
    int due_countdown_ = 1;
    Clock::time_point last_due_check_{};
};

}  // namespace relevel
