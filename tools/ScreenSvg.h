// A picture of the 25x80 text screen as SVG: every cell's background, its character in its
// foreground colour (blinking cells in their steady colour), in the PC's sixteen text colours.
// Characters are placed cell by cell, so the grid holds whatever font the viewer has; the line
// drawing and block characters are drawn as lines and rectangles, so frames join up without
// gaps between rows.
#pragma once

#include <string>
#include <string_view>

#include "platform/pure/TextScreen.h"

namespace kdl::tools {

// The screen as a standalone SVG document; `title` becomes its <title>.
std::string ScreenSvg(const TextScreen& screen, std::string_view title);

}  // namespace kdl::tools
