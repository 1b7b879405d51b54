// The fixed tables, limits and codes of the program: read-only data shared by every screen.
// Texts are code page 437 bytes; box characters are written as their codes.
#pragma once

#include <array>
#include <string_view>

namespace kdl {

// Limits, fixed for the run.
inline constexpr int TitleCapacity = 200;        // most records CURRFIL may hold
inline constexpr int MaxShowtimesPerTitle = 20;  // most showtimes in one CURRFIL record
inline constexpr int MaxTitlesPerDay = 25;       // most titles a schedule lists for one date
inline constexpr int LetterGroupCapacity = 300;  // the alphabetizer's in-memory table
inline constexpr int MaxSummaryChannels = 10;    // channels a schedule's summary counts

inline constexpr int MaxTitleLength = 72;
inline constexpr int MaxDataLength = 254;
inline constexpr int MaxLineLength = 255;  // longest line read from a title file or typed

// Navigation codes of the full-screen forms.
enum KeyAction : int {
  ActionNone = 0,
  ActionUp = 1,
  ActionDown = 2,
  ActionRight = 3,
  ActionLeft = 4,
  ActionReturn = 5,
};

// Scan codes of the extended keys (second character after a zero).
namespace scan {
inline constexpr int F1 = 59, F10 = 68;
inline constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                     PgDn = 81, Ins = 82, Del = 83;
}  // namespace scan

// Ordinary key codes.
inline constexpr int KeyBackspace = 8;
inline constexpr int KeyTab = 9;
inline constexpr int KeyReturn = 13;
inline constexpr int KeyEsc = 27;
inline constexpr int KeySpace = 32;

// Time modes.
inline constexpr int TimeCivilian = 1;  // 12-hour
inline constexpr int TimeMilitary = 2;  // 24-hour

// The colour slots; the program-wide copy is in Program, which the monitor question may change.
struct ColorScheme {
  int Blue = 1;
  int Green = 2;
  int Cyan = 3;
  int Red = 4;
  int Brown = 6;
  int White = 7;
  int Yellow = 14;
};
inline constexpr ColorScheme ColorMonitorScheme{1, 2, 3, 4, 6, 7, 14};
inline constexpr ColorScheme MonochromeScheme{0, 7, 7, 7, 7, 7, 15};

// Index 1 LIBFIL, index 2 CURRFIL; index 0 is unused.
inline constexpr std::array<std::string_view, 3> TitleFileNames{"", "LIBFIL", "CURRFIL"};
inline constexpr std::string_view WorkFileName = "WFL";
inline constexpr std::string_view PrinterFileName = "PRN";
// CURRFIL's month (one line YYYY-MM) beside the name CURRFIL; the month of a CURRFIL being
// rewritten, until MONTH holds it; CURRFIL as it was before its last roll to a later month.
inline constexpr std::string_view MonthFileName = "MONTH";
inline constexpr std::string_view MonthJournalName = "MONTH.new";
inline constexpr std::string_view CurrentBackupName = "CURRFIL.BAK";
inline constexpr int LibraryIndex = 1;
inline constexpr int CurrentIndex = 2;

// Thirteen day names: any seven consecutive entries from position 1 to 7 form a week.
inline constexpr std::array<std::string_view, 14> DayNames{
    "",         "SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY",
    "SATURDAY", "SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY"};

inline constexpr std::array<std::string_view, 8> WeekdayAbbreviations{"",    "SUN", "MON", "TUE",
                                                                      "WED", "THU", "FRI", "SAT"};

inline constexpr std::string_view AlphabetLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

inline constexpr std::array<std::string_view, 5> MenuHeadings{"", " SETUP ", " EDIT ", " MODIFY ",
                                                              " DISPLAY "};

// The menus' items and their labels are in the menu table of the menu bar.

inline constexpr std::array<std::string_view, 7> SetupPrompts{
    "",
    "Use left/right arrows to designate the first day of the schedule month:",
    "Use left/right arrows to toggle your preference for the schedule time:",
    "Use left/right arrows to toggle your desired output option:",
    "Enter starting date (2 digits, 01 - 39):",
    "Enter ending date (2 digits, 01 - 39):  ",
    "Done: Press 'RETURN' to start schedule (printer ready?) or 'ESC' for menu.",
};
inline constexpr std::array<int, 7> SetupPromptRows{0, 7, 11, 15, 19, 21, 24};
inline constexpr std::array<int, 7> SetupPromptColors{0, 15, 7, 7, 7, 7, 2};

inline constexpr std::array<std::string_view, 5> ShowtimePrompts{
    "",
    "Channel:     (optional; any 1 or 2 characters)",
    "   Date:     (2 digits  01 - 39)",
    "   Time:       (4 digits  0000 - 2359)",
    "Add above to showtime data: press SPACEBAR to enter ANOTHER SHOWTIME for      this title "
    "or 'RETURN' for NEW TITLE",
};
inline constexpr std::array<int, 5> ShowtimePromptRows{0, 14, 16, 18, 22};
inline constexpr std::array<int, 5> ShowtimePromptColors{0, 15, 7, 7, 2};

inline constexpr std::string_view ChannelSummaryNote =
    "       Note: This summary includes only the first 10 channels in CURRFIL.";
inline constexpr std::string_view ChannelSummaryHeading1 =
    "                        Titles in    Total showings  Scenes shown in";
inline constexpr std::string_view ChannelSummaryHeading2 =
    "         Channel        this file     in this file    this schedule";
inline constexpr std::string_view ScheduleColumnRule = "-----  --  ------------";

// Box-drawing characters of code page 437.
namespace box {
inline constexpr char DoubleHorizontal = '\xCD';   // 205
inline constexpr char DoubleVertical = '\xBA';     // 186
inline constexpr char DoubleTopLeft = '\xC9';      // 201
inline constexpr char DoubleTopRight = '\xBB';     // 187
inline constexpr char DoubleBottomLeft = '\xC8';   // 200
inline constexpr char DoubleBottomRight = '\xBC';  // 188
inline constexpr char DoubleCross = '\xCE';        // 206
inline constexpr char SingleHorizontal = '\xC4';   // 196
inline constexpr char SingleVertical = '\xB3';     // 179
inline constexpr char SingleTopLeft = '\xDA';      // 218
inline constexpr char SingleTopRight = '\xBF';     // 191
inline constexpr char SingleBottomLeft = '\xC0';   // 192
inline constexpr char SingleBottomRight = '\xD9';  // 217
inline constexpr char MixedTopLeft = '\xD5';       // 213, single down and double across
inline constexpr char MixedTopRight = '\xB8';      // 184
inline constexpr char FullBlock = '\xDB';          // 219
inline constexpr char Pointer = '\x10';            // 16, the right-pointing triangle of the forms
inline constexpr char UpArrow = '\x18';            // 24
}  // namespace box

// Colours written as plain numbers.
namespace color {
inline constexpr int Normal = 7;
inline constexpr int Yellow = 14;
inline constexpr int BrightWhite = 15;
inline constexpr int BlinkYellow = 30;
inline constexpr int BlinkWhite = 31;
inline constexpr int Blink = 16;  // added to a foreground to make it blink
}  // namespace color

}  // namespace kdl
