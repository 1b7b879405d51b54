// screenshots: pictures of KDL's own screens for the user guide.
//
//   screenshots OUTPUT_DIR [SAMPLES_DIR]
//
// Runs the whole program in-process (the test harness: scripted keys, a clock that runs on by
// itself, a recording printer, a fresh temporary directory) on copies of the sample CURRFIL and
// LIBFIL. Each picture has its own run: the keys lead to the moment to show, and the screen is
// taken when the program waits for the first key the script does not hold. The screen must
// show given texts then, or the tool fails, so a changed screen that the keys no longer reach
// is noticed. Writes OUTPUT_DIR/<name>.svg for every picture.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "platform/pure/Cp437.h"
#include "tools/ScreenSvg.h"

#ifndef KDL_SAMPLES_DIR
#define KDL_SAMPLES_DIR "samples"
#endif

namespace {

using kdl::TextScreen;
using kdl::test::Harness;
namespace key = kdl::test::key;

struct Picture {
  std::string name;                    // file name without .svg
  std::string title;                   // the SVG's title
  std::vector<std::string> mustShow;   // texts the screen shows at that moment
  std::function<void(Harness&)> keys;  // the keys that lead there
};

// The opening screens answered for a colour monitor; the SETUP menu is next.
void Opening(Harness& h) {
  h.PassOpening('C');
}

const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pictures{
      {"menu",
       "KDL: the EDIT menu after choosing the current titles file",
       {"USING:", "CURRFIL", "Locate title"},
       [](Harness& h) {
         Opening(h);
         h.Press(key::Return);  // Use CURRENT TITLES file
       }},
      {"showtimes",
       "KDL: the showtime entry form of Add new title",
       {"Showtimes (so far):  12142030 5211000", "Time:"},
       [](Harness& h) {
         Opening(h);
         h.Press(key::Return);                     // Use CURRENT TITLES file: the EDIT menu
         h.Press(key::Right).Press(key::Return);   // MODIFY, Add new title
         h.Press(key::Space);                      // past the count of records
         h.Type("Casablanca").Press(key::Return);  // the title
         h.Type("C");                              // civilian (12-hour) time
         h.Type("12").Type("14").Type("0830p");    // channel 12, the 14th, 8:30 pm
         h.Press(key::Space);                      // another showtime
         h.Type("5").Press(key::Down);             // channel 5
         h.Type("21").Type("1000a");               // the 21st, 10:00 am
         h.Press(key::Space);                      // another showtime, begun
         h.Type("7").Press(key::Down).Type("28").Type("09");
       }},
      {"schedule",
       "KDL: a page of the viewing schedule of the sample files",
       {"TIME   CH   TITLE", "THURSDAY", "Press any key to continue"},
       [](Harness& h) {
         Opening(h);
         h.Press(key::Down).Press(key::Down).Press(key::Return);  // Generate TV schedule
         h.Press(key::Right);                                     // the month starts on THU
         h.Press(key::Down).Press(key::Down).Press(key::Down);    // to the starting date, 01
         h.Press(key::Down).Type("39");                           // ending date 39
         h.Press(key::Return);                                    // start the schedule
       }},
  };
  return pictures;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The screen at the moment the picture's keys have run out, or nothing when the program never
// waited for another key.
std::optional<TextScreen> Take(const Picture& picture, const std::string& currfil,
                               const std::string& libfil) {
  Harness h;
  h.WriteFile("CURRFIL", currfil);
  h.WriteFile("LIBFIL", libfil);
  picture.keys(h);
  std::optional<TextScreen> shot;
  h.console.onWait = [&](int) {
    if (!shot && h.console.Pending() == 0) shot = h.screen;
  };
  const int status = h.RunProgram();
  if (status != kdl::test::ScriptEnded) {
    std::cerr << "screenshots: " << picture.name << ": the program ended with status " << status
              << (h.report.empty() ? "" : ": " + h.report) << "\n";
    return std::nullopt;
  }
  return shot;
}

// The first of the texts that the screen does not show, if any.
std::optional<std::string> Missing(const TextScreen& screen,
                                   const std::vector<std::string>& texts) {
  std::string all;
  for (int row = 1; row <= TextScreen::Rows; ++row)
    all += kdl::Cp437ToUtf8(screen.RowText(row)) + "\n";
  for (const std::string& text : texts) {
    if (all.find(text) == std::string::npos) return text;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: screenshots OUTPUT_DIR [SAMPLES_DIR]\n";
    return 2;
  }
  try {
    // The harness works in a temporary directory, so both paths are made absolute first.
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    const std::filesystem::path samples =
        std::filesystem::absolute(argc > 2 ? argv[2] : KDL_SAMPLES_DIR);
    const std::string currfil = ReadBytes(samples / "CURRFIL");
    const std::string libfil = ReadBytes(samples / "LIBFIL");
    std::filesystem::create_directories(out);

    int failures = 0;
    for (const Picture& picture : Pictures()) {
      std::optional<TextScreen> shot = Take(picture, currfil, libfil);
      if (!shot) {
        std::cerr << "screenshots: " << picture.name << ": the keys did not lead to a wait\n";
        ++failures;
        continue;
      }
      if (auto missing = Missing(*shot, picture.mustShow)) {
        std::cerr << "screenshots: " << picture.name << ": the screen does not show \"" << *missing
                  << "\"; it shows:\n";
        for (int row = 1; row <= TextScreen::Rows; ++row) {
          std::cerr << kdl::Cp437ToUtf8(shot->RowText(row)) << "\n";
        }
        ++failures;
        continue;
      }
      const std::filesystem::path file = out / (picture.name + ".svg");
      std::ofstream svg(file, std::ios::binary | std::ios::trunc);
      svg << kdl::tools::ScreenSvg(*shot, picture.title);
      if (!svg.flush()) {
        std::cerr << "screenshots: cannot write " << file.string() << "\n";
        ++failures;
        continue;
      }
      std::cout << file.string() << "\n";
    }
    return failures == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "screenshots: " << e.what() << "\n";
    return 1;
  }
}
