#pragma once
// The double-line frame with its title lines, the centred message line, and blanking rows.
#include <cstdint>
#include <string_view>

#include "screen/screen.h"

namespace relevel {

constexpr int message_width = 76;

// Clears the screen in 7 on 0 and draws the frame, the non-empty title lines centred on
// rows 2-4 and the separator below the last of them. Leaves 7 on 0 in effect.
void draw_frame(Screen& screen, std::string_view title1, std::string_view title2,
                std::string_view title3);

// Makes text (cut to 76 characters) the message line and prints it centred on the
// cursor's row, without a line end.
void show_message(Screen& screen, std::string_view text);

// Blanks columns 2-78 of rows first to last in the colours in effect.
void clear_rows(Screen& screen, int16_t first, int16_t last);

}  // namespace relevel
