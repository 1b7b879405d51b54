#include "tools/ScreenSvg.h"

#include <array>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/pure/Cp437.h"

namespace kdl::tools {

namespace {

constexpr int CellWidth = 10;
constexpr int CellHeight = 20;
constexpr int Baseline = 15;    // from the top of a cell
constexpr double Gap = 2.0;     // half the distance between the two strokes of a double line
constexpr double Stroke = 1.4;  // width of a line-drawing stroke

// The PC's text colours 0-15.
constexpr std::array<const char*, 16> Palette{
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

const char* Ink(const Cell& c) {
  return Palette[c.fg & 15];
}
const char* Paper(const Cell& c) {
  return Palette[c.bg & 7];
}

// The arms of a line-drawing character: 0 none, 1 single, 2 double, in the order up, down,
// left, right.
using Arms = std::array<int, 4>;
enum Arm { Up, Down, Left, Right };

std::optional<Arms> LineArms(char32_t ch) {
  switch (ch) {
    case U'─':
      return Arms{0, 0, 1, 1};
    case U'│':
      return Arms{1, 1, 0, 0};
    case U'┌':
      return Arms{0, 1, 0, 1};
    case U'┐':
      return Arms{0, 1, 1, 0};
    case U'└':
      return Arms{1, 0, 0, 1};
    case U'┘':
      return Arms{1, 0, 1, 0};
    case U'├':
      return Arms{1, 1, 0, 1};
    case U'┤':
      return Arms{1, 1, 1, 0};
    case U'┬':
      return Arms{0, 1, 1, 1};
    case U'┴':
      return Arms{1, 0, 1, 1};
    case U'┼':
      return Arms{1, 1, 1, 1};
    case U'═':
      return Arms{0, 0, 2, 2};
    case U'║':
      return Arms{2, 2, 0, 0};
    case U'╒':
      return Arms{0, 1, 0, 2};
    case U'╓':
      return Arms{0, 2, 0, 1};
    case U'╔':
      return Arms{0, 2, 0, 2};
    case U'╕':
      return Arms{0, 1, 2, 0};
    case U'╖':
      return Arms{0, 2, 1, 0};
    case U'╗':
      return Arms{0, 2, 2, 0};
    case U'╘':
      return Arms{1, 0, 0, 2};
    case U'╙':
      return Arms{2, 0, 0, 1};
    case U'╚':
      return Arms{2, 0, 0, 2};
    case U'╛':
      return Arms{1, 0, 2, 0};
    case U'╜':
      return Arms{2, 0, 1, 0};
    case U'╝':
      return Arms{2, 0, 2, 0};
    case U'╞':
      return Arms{1, 1, 0, 2};
    case U'╟':
      return Arms{2, 2, 0, 1};
    case U'╠':
      return Arms{2, 2, 0, 2};
    case U'╡':
      return Arms{1, 1, 2, 0};
    case U'╢':
      return Arms{2, 2, 1, 0};
    case U'╣':
      return Arms{2, 2, 2, 0};
    case U'╤':
      return Arms{0, 1, 2, 2};
    case U'╥':
      return Arms{0, 2, 1, 1};
    case U'╦':
      return Arms{0, 2, 2, 2};
    case U'╧':
      return Arms{1, 0, 2, 2};
    case U'╨':
      return Arms{2, 0, 1, 1};
    case U'╩':
      return Arms{2, 0, 2, 2};
    case U'╪':
      return Arms{1, 1, 2, 2};
    case U'╫':
      return Arms{2, 2, 1, 1};
    case U'╬':
      return Arms{2, 2, 2, 2};
    default:
      return std::nullopt;
  }
}

// A block character as a part of the cell (x, y, width, height as fractions) and an opacity.
struct Block {
  double x, y, w, h, opacity;
};

std::optional<Block> BlockOf(char32_t ch) {
  switch (ch) {
    case U'█':
      return Block{0, 0, 1, 1, 1};
    case U'▀':
      return Block{0, 0, 1, 0.5, 1};
    case U'▄':
      return Block{0, 0.5, 1, 0.5, 1};
    case U'▌':
      return Block{0, 0, 0.5, 1, 1};
    case U'▐':
      return Block{0.5, 0, 0.5, 1, 1};
    case U'░':
      return Block{0, 0, 1, 1, 0.25};
    case U'▒':
      return Block{0, 0, 1, 1, 0.5};
    case U'▓':
      return Block{0, 0, 1, 1, 0.75};
    default:
      return std::nullopt;
  }
}

char32_t Glyph(const Cell& c) {
  return Cp437ToUnicode[c.ch];
}
bool Blank(char32_t ch) {
  return ch == U' ' || ch == U'\u00a0';
}
bool Drawn(char32_t ch) {
  return LineArms(ch) || BlockOf(ch);
}

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

void AppendXml(std::string& out, char32_t ch) {
  switch (ch) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    default:
      AppendUtf8(out, ch);
  }
}

// The strokes of one line-drawing cell, appended to a path. Each arm is drawn from the cell's
// edge towards its centre as one stroke (single) or two (double); where the strokes stop is
// chosen so that corners close, tees meet the line they stand on and crossings run through.
void AppendLines(std::string& path, const Arms& arms, double left, double top) {
  const double cx = left + CellWidth / 2.0;
  const double cy = top + CellHeight / 2.0;
  struct Dir {
    int dx, dy;
    Arm opposite, negSide, posSide;  // the arms on the side of a negative and positive offset
  };
  const std::array<Dir, 4> dirs{{{0, -1, Down, Left, Right},
                                 {0, 1, Up, Left, Right},
                                 {-1, 0, Right, Up, Down},
                                 {1, 0, Left, Up, Down}}};
  for (int a = 0; a < 4; ++a) {
    const int weight = arms[a];
    if (weight == 0) continue;
    const Dir& d = dirs[a];
    const double half = d.dx != 0 ? CellWidth / 2.0 : CellHeight / 2.0;
    const int neg = arms[d.negSide], pos = arms[d.posSide];
    for (double offset :
         weight == 2 ? std::array<double, 2>{-Gap, Gap} : std::array<double, 2>{0, 0}) {
      // t: where the stroke starts, as a distance from the centre along the arm.
      double t = 0;
      const int same = offset < 0 ? neg : offset > 0 ? pos : 0;
      if (same == 2) {
        t = Gap;  // stops at the near stroke of the double arm on its side
      } else if (arms[d.opposite] != 0) {
        t = 0;  // runs on into the opposite arm
      } else if (neg != 0 && pos != 0) {
        t = (neg == 2 || pos == 2) ? Gap : 0;  // the stem of a tee meets the near stroke
      } else if (neg != 0 || pos != 0) {
        const int other = neg != 0 ? neg : pos;
        const bool onItsSide = (offset < 0 && neg != 0) || (offset > 0 && pos != 0);
        t = onItsSide ? 0 : -(other == 2 ? Gap : 0);  // a corner reaches the far stroke
      }
      const double ox = d.dx != 0 ? 0 : offset, oy = d.dx != 0 ? offset : 0;
      const double x1 = cx + ox + d.dx * t, y1 = cy + oy + d.dy * t;
      const double x2 = cx + ox + d.dx * half, y2 = cy + oy + d.dy * half;
      path += "M" + Num(x1) + " " + Num(y1) + "L" + Num(x2) + " " + Num(y2);
      if (weight == 1) break;
    }
  }
}

}  // namespace

std::string ScreenSvg(const TextScreen& screen, std::string_view title) {
  const int width = TextScreen::Cols * CellWidth, height = TextScreen::Rows * CellHeight;
  std::string svg;
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\">\n<title>";
  for (char c : title) {
    if (c == '&' || c == '<' || c == '>') {
      AppendXml(svg, static_cast<char32_t>(c));
    } else {
      svg += c;  // UTF-8 as given
    }
  }
  svg += "</title>\n";

  // Backgrounds: one rectangle per run of cells of the same background on a row.
  svg += "<g shape-rendering=\"crispEdges\">\n";
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    for (int col = 1; col <= TextScreen::Cols;) {
      int end = col;
      while (end < TextScreen::Cols && screen.At(row, end + 1).bg == screen.At(row, col).bg) ++end;
      svg += "<rect x=\"" + std::to_string((col - 1) * CellWidth) + "\" y=\"" +
             std::to_string((row - 1) * CellHeight) + "\" width=\"" +
             std::to_string((end - col + 1) * CellWidth) + "\" height=\"" +
             std::to_string(CellHeight) + "\" fill=\"" + Paper(screen.At(row, col)) + "\"/>\n";
      col = end + 1;
    }
  }
  // Block characters.
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    for (int col = 1; col <= TextScreen::Cols; ++col) {
      const Cell& c = screen.At(row, col);
      auto block = BlockOf(Glyph(c));
      if (!block) continue;
      svg += "<rect x=\"" + Num((col - 1 + block->x) * CellWidth) + "\" y=\"" +
             Num((row - 1 + block->y) * CellHeight) + "\" width=\"" + Num(block->w * CellWidth) +
             "\" height=\"" + Num(block->h * CellHeight) + "\" fill=\"" + Ink(c) + "\"";
      if (block->opacity < 1) svg += " fill-opacity=\"" + Num(block->opacity) + "\"";
      svg += "/>\n";
    }
  }
  // The text cursor of a line entry, as an underline.
  if (screen.CursorShown()) {
    const Cell& c = screen.At(screen.Row(), screen.Col());
    svg += "<rect x=\"" + std::to_string((screen.Col() - 1) * CellWidth) + "\" y=\"" +
           std::to_string(screen.Row() * CellHeight - 3) + "\" width=\"" +
           std::to_string(CellWidth) + "\" height=\"2\" fill=\"" + Ink(c) + "\"/>\n";
  }
  svg += "</g>\n";

  // Line drawing: one path per colour.
  std::map<int, std::string> paths;
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    for (int col = 1; col <= TextScreen::Cols; ++col) {
      const Cell& c = screen.At(row, col);
      if (auto arms = LineArms(Glyph(c))) {
        AppendLines(paths[c.fg & 15], *arms, (col - 1) * CellWidth, (row - 1) * CellHeight);
      }
    }
  }
  for (const auto& [fg, d] : paths) {
    svg += "<path fill=\"none\" stroke=\"" + std::string(Palette[fg]) + "\" stroke-width=\"" +
           Num(Stroke) + "\" stroke-linecap=\"square\" d=\"" + d + "\"/>\n";
  }

  // Text: one element per run of characters of one colour on a row (blanks inside a run
  // belong to it), each character placed on its own cell.
  svg +=
      "<g font-family=\"'DejaVu Sans Mono', 'Cascadia Mono', Consolas, Menlo, 'Liberation Mono', "
      "monospace\" font-size=\"16\" xml:space=\"preserve\">\n";
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    for (int col = 1; col <= TextScreen::Cols;) {
      const Cell& first = screen.At(row, col);
      const char32_t ch = Glyph(first);
      if (Blank(ch) || Drawn(ch)) {
        ++col;
        continue;
      }
      const int ink = first.fg & 15;
      int end = col;  // last cell of the run with a character
      for (int next = col + 1; next <= TextScreen::Cols; ++next) {
        const Cell& c = screen.At(row, next);
        const char32_t g = Glyph(c);
        if (Drawn(g)) break;
        if (Blank(g)) continue;
        if ((c.fg & 15) != ink) break;
        end = next;
      }
      std::string xs, text;
      for (int i = col; i <= end; ++i) {
        if (i > col) xs += ' ';
        xs += std::to_string((i - 1) * CellWidth);
        const char32_t g = Glyph(screen.At(row, i));
        AppendXml(text, Blank(g) ? U' ' : g);
      }
      svg += "<text x=\"" + xs + "\" y=\"" + std::to_string((row - 1) * CellHeight + Baseline) +
             "\" fill=\"" + Palette[ink] + "\">" + text + "</text>\n";
      col = end + 1;
    }
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace kdl::tools
