/*
 * Draws a six-line form and runs it as a key loop until the user starts the schedule or leaves
 * from the last line. Run splits the lines into three groups: settings changed with the left and
 * right arrows, two-digit date fields, and the start line. Changes go straight into Program and
 * the schedule, and the labels are redrawn from those values, so nothing is copied back at the
 * end. FinishDateField turns the typed date texts into ordered numbers before the pointer leaves a
 * date line.
 */
#include "schedule/ScheduleSetup.h"

#include <string>
#include <utility>

#include "ui/Colors.h"
#include "ui/KeyWaits.h"
#include "ui/OperationHeader.h"

namespace kdl {

namespace {

constexpr int WeekdayRow = 8;
constexpr int TimeRow = 12;
constexpr int OutputRow = 16;
constexpr int FirstDigitCol = 44;
constexpr int SecondDigitCol = 45;
constexpr int LastLine = 6;

constexpr std::string_view CivilianChosen = " CIVILIAN (12-HOUR) TIME ";
constexpr std::string_view CivilianNotChosen = " CIVILIAN (12-HOUR TIME) ";
constexpr std::string_view MilitaryLabel = " MILITARY (24-HOUR) TIME ";
constexpr std::string_view ScreenOnlyLabel = " SCREEN ONLY ";
constexpr std::string_view HardCopyLabel = " HARD-COPY AND SCREEN ";

// Columns run from 12 for day 1 to 66 for day 7; the pitch of nine is a three-letter name and the
// six blanks DrawForm writes after it.
int WeekdayCol(int day) {
  return 12 + 9 * (day - 1);
}
bool IsDateLine(int line) {
  return line == 4 || line == 5;
}
int DateRow(int line) {
  return line == 4 ? 19 : 21;
}
int DateValue(const std::string& text) {
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// The form's state while it is open; the settings themselves are in Program and the schedule.
class SetupForm {
 public:
  SetupForm(Program& p, Platform& io, ViewingSchedule& schedule)
      : p_(p), io_(io), s_(io.screen), schedule_(schedule) {}

  bool Run();

 private:
  void Field(bool blinking = false) {
    s_.SetColor(p_.scheme.Blue + (blinking ? color::Blink : 0), 7);
  }
  void WriteAt(int row, int col, std::string_view text) {
    s_.Locate(row, col);
    s_.PutChars(text);
  }

  void DrawForm();
  void DrawLine(int line, bool highlighted);
  void DrawChosenWeekday(bool chosen);
  void DrawTimeLabels();
  void DrawOutputLabels();
  void DrawDigit(int line, int col, bool blinking);
  void DrawDateField(int line);
  std::string& DateText(int line) { return line == 4 ? p_.scheduleStartText : p_.scheduleEndText; }

  void MovePointer(int to);
  void FinishDateField();
  void EnterDateLine();
  void MoveDateCursor(int to);
  void DigitEntry(const std::string& key);
  void ChangeSetting(int step);

  Program& p_;
  Platform& io_;
  TextScreen& s_;
  ViewingSchedule& schedule_;
  // 1 weekday, 2 clock, 3 output, 4 first date, 5 last date, 6 start.
  int line_ = 1;
  int dateCol_ = FirstDigitCol;
};

void SetupForm::DrawForm() {
  SetNormalColors(p_, s_);
  s_.Clear();
  p_.operationName = "SCHEDULE";
  OperationHeader(p_, io_);
  schedule_.channels = ChannelTable{};
  schedule_.output = OutputOption::ScreenOnly;
  dateCol_ = FirstDigitCol;

  s_.SetColor(p_.scheme.Cyan, p_.scheme.Blue);
  WriteAt(5, 13, "(Use up/down arrows to highlight desired line(s) below.)");
  for (int line = 1; line <= LastLine; ++line) {
    s_.SetColor(SetupPromptColors[line], p_.scheme.Blue);
    WriteAt(SetupPromptRows[line], 3, SetupPrompts[line]);
  }
  SetNormalColors(p_, s_);
  s_.Locate(WeekdayRow, WeekdayCol(1));
  for (int day = 1; day <= 7; ++day) {
    s_.PutChars(WeekdayAbbreviations[day]);
    s_.PutChars("      ");
  }
  DrawChosenWeekday(true);
  DrawTimeLabels();
  DrawOutputLabels();
  DrawDateField(4);
  DrawDateField(5);
  line_ = 1;
  DrawLine(1, true);
}

// The pointer, a blank and the prompt in bright white; or two blanks and the prompt in its
// plain colour.
void SetupForm::DrawLine(int line, bool highlighted) {
  const int row = SetupPromptRows[line];
  s_.Locate(row, 1);
  if (highlighted) {
    s_.SetColor(color::BlinkYellow, p_.scheme.Blue);
    s_.PutChar(box::Pointer);
    SetNormalColors(p_, s_);
    s_.PutChar(' ');
    s_.SetColor(color::BrightWhite, p_.scheme.Blue);
  } else {
    SetNormalColors(p_, s_);
    s_.PutChars("  ");
    s_.SetColor(line == LastLine ? 2 : color::Normal, p_.scheme.Blue);
  }
  s_.PutChars(SetupPrompts[line]);
  SetNormalColors(p_, s_);
}

// Works on the weekday now in Program, so the old one must be drawn as not chosen before
// firstWeekday changes.
void SetupForm::DrawChosenWeekday(bool chosen) {
  const int day = p_.firstWeekday;
  const std::string name(WeekdayAbbreviations[day]);
  if (chosen) {
    Field();
    WriteAt(WeekdayRow, WeekdayCol(day) - 1, " " + name + " ");
  } else {
    SetNormalColors(p_, s_);
    WriteAt(WeekdayRow, WeekdayCol(day) - 2, "  " + name + " ");
  }
  SetNormalColors(p_, s_);
}

// Both forms of the civilian label are 25 characters long, so either one covers the other
// completely.
void SetupForm::DrawTimeLabels() {
  const bool civilian = p_.timeMode == TimeCivilian;
  civilian ? Field() : SetNormalColors(p_, s_);
  WriteAt(TimeRow, 12, civilian ? CivilianChosen : CivilianNotChosen);
  civilian ? SetNormalColors(p_, s_) : Field();
  WriteAt(TimeRow, 44, MilitaryLabel);
  SetNormalColors(p_, s_);
}

void SetupForm::DrawOutputLabels() {
  const bool screenOnly = schedule_.output == OutputOption::ScreenOnly;
  screenOnly ? Field() : SetNormalColors(p_, s_);
  WriteAt(OutputRow, 19, ScreenOnlyLabel);
  screenOnly ? SetNormalColors(p_, s_) : Field();
  WriteAt(OutputRow, 44, HardCopyLabel);
  SetNormalColors(p_, s_);
}

void SetupForm::DrawDigit(int line, int col, bool blinking) {
  Field(blinking);
  s_.Locate(DateRow(line), col);
  s_.PutChar(static_cast<unsigned char>(DateText(line)[col - FirstDigitCol]));
  SetNormalColors(p_, s_);
}

// Begins at column 43 so that, after the leading blank, the digits fall on 44 and 45, where
// DrawDigit rewrites them singly.
void SetupForm::DrawDateField(int line) {
  Field();
  WriteAt(DateRow(line), 43, " " + DateText(line) + " ");
  SetNormalColors(p_, s_);
}

// Moves only the highlight and does not settle a date being left; callers on a date line run
// FinishDateField first, while line_ still names that line.
void SetupForm::MovePointer(int to) {
  DrawLine(line_, false);
  line_ = to;
  DrawLine(line_, true);
  if (IsDateLine(line_)) EnterDateLine();
}

// Settles the field under the pointer and the range as a whole. With start 20 and an end typed as
// 07, the texts are swapped, both fields are redrawn and the numbers become 7 and 20. The digits
// end steady, with the cursor back on the first one.
void SetupForm::FinishDateField() {
  std::string& text = DateText(line_);
  if (text == "00") text = "01";
  DrawDigit(line_, FirstDigitCol, false);
  DrawDigit(line_, SecondDigitCol, false);
  // Two-digit strings compare as their numbers.
  if (p_.scheduleStartText > p_.scheduleEndText) {
    std::swap(p_.scheduleStartText, p_.scheduleEndText);
    DrawDateField(4);
    DrawDateField(5);
  }
  // Both numbers are taken again, since a swap changes the other line's date too.
  p_.scheduleStart = DateValue(p_.scheduleStartText);
  p_.scheduleEnd = DateValue(p_.scheduleEndText);
  dateCol_ = FirstDigitCol;
}

void SetupForm::EnterDateLine() {
  FinishDateField();
  DrawDigit(line_, FirstDigitCol, true);
}

void SetupForm::MoveDateCursor(int to) {
  DrawDigit(line_, dateCol_, false);
  dateCol_ = to;
  DrawDigit(line_, dateCol_, true);
}

// Accepts 0 to 3 for the tens and 0 to 9 for the units, which keeps a date within 00 to 39, the
// indexes of showingsByDate. Anything else beeps and leaves the text alone. A tens digit moves the
// cursor on; a units digit completes the date and moves to the next line.
void SetupForm::DigitEntry(const std::string& key) {
  const int code = KeyCode(key);
  const char highest = dateCol_ == FirstDigitCol ? '3' : '9';
  if (key.size() != 1 || code < '0' || code > highest) {
    io_.console.Beep();
    return;
  }
  std::string& text = DateText(line_);
  // Stored before the cursor moves, because MoveDateCursor redraws the digit it leaves from this
  // text.
  text[dateCol_ - FirstDigitCol] = key[0];
  if (dateCol_ == FirstDigitCol) {
    MoveDateCursor(SecondDigitCol);
    (line_ == 4 ? p_.scheduleStart : p_.scheduleEnd) = DateValue(text);
  } else {
    FinishDateField();
    MovePointer(line_ + 1);
  }
}

// The step matters to the weekday alone; the other two settings have two values, so either arrow
// switches to the other.
void SetupForm::ChangeSetting(int step) {
  switch (line_) {
    case 1:
      DrawChosenWeekday(false);
      // Adding 7 keeps the remainder from going negative: day 1 with step -1 gives (0 - 1 + 7) % 7
      // + 1 = 7, and day 7 with step +1 gives 14 % 7 + 1 = 1.
      p_.firstWeekday = (p_.firstWeekday - 1 + step + 7) % 7 + 1;
      DrawChosenWeekday(true);
      break;
    case 2:
      p_.timeMode = p_.timeMode == TimeCivilian ? TimeMilitary : TimeCivilian;
      DrawTimeLabels();
      break;
    case 3:
      schedule_.output = schedule_.output == OutputOption::ScreenOnly
                             ? OutputOption::HardCopyAndScreen
                             : OutputOption::ScreenOnly;
      DrawOutputLabels();
      break;
    default:
      break;
  }
}

bool SetupForm::Run() {
  DrawForm();
  for (;;) {
    const std::string key = WaitAnyKey(p_, io_);
    const int action = KeyActionOf(key);
    if (line_ <= 3) {
      switch (action) {
        case ActionUp:
          MovePointer(line_ == 1 ? LastLine : line_ - 1);
          break;
        case ActionDown:
        case ActionReturn:
          MovePointer(line_ + 1);
          break;
        case ActionLeft:
          ChangeSetting(-1);
          break;
        case ActionRight:
          ChangeSetting(+1);
          break;
        default:
          break;  // Esc, other keys and characters are ignored
      }
    } else if (IsDateLine(line_)) {
      switch (action) {
        case ActionUp:
          FinishDateField();
          MovePointer(line_ - 1);
          break;
        case ActionDown:
        case ActionReturn:
          FinishDateField();
          MovePointer(line_ + 1);
          break;
        case ActionLeft:
          if (dateCol_ == SecondDigitCol) MoveDateCursor(FirstDigitCol);
          break;
        case ActionRight:
          if (dateCol_ == FirstDigitCol) {
            MoveDateCursor(SecondDigitCol);
          } else {
            FinishDateField();
            MovePointer(line_ + 1);
          }
          break;
        default:
          if (ScanCode(key) >= 0) {
            io_.console.Beep();  // an extended key other than the arrows
          } else {
            DigitEntry(key);  // Esc and every other character beep there
          }
          break;
      }
    } else {
      switch (action) {
        case ActionUp:
          MovePointer(5);
          break;
        case ActionDown:
          MovePointer(1);
          break;
        case ActionReturn:
          SetNormalColors(p_, s_);
          s_.Clear();
          return true;
        default:
          if (KeyCode(key) == KeyEsc) return false;
          break;
      }
    }
  }
}

}  // namespace

bool ScheduleSetupScreen(Program& program, Platform& io, ViewingSchedule& schedule) {
  return SetupForm(program, io, schedule).Run();
}

}  // namespace kdl
