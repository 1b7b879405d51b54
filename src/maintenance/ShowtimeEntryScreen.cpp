// The form has four lines: Channel (1), Date (2), Time (3) and the closing line (4). The pointer
// (character 16, blinking yellow) marks the current line, whose text is bright white; the
// others are grey, the closing line green. The cells are dark on grey, the one being edited
// blinks. Each line has a rule that must hold before the pointer may leave it by an arrow or
// Return; typing past a line's last cell moves on without that rule, since every typed
// character was tested already. The commit on the closing line checks the showing once more, so
// that a line skipped by moving up from line 1 cannot bring an invalid token into the list.
#include "maintenance/ShowtimeEntryScreen.h"

#include <string>

#include "maintenance/ShowtimeEntryRules.h"
#include "platform/files/Disk.h"
#include "recovery/LocationCode.h"
#include "recovery/RunStep.h"
#include "ui/Colors.h"
#include "ui/KeyWaits.h"
#include "ui/OperationHeader.h"

namespace kdl {

namespace {

constexpr int ChannelLine = 1;
constexpr int DateLine = 2;
constexpr int TimeLine = 3;
constexpr int ClosingLine = 4;
constexpr int FirstCell = 12;
constexpr int InstructionRow = 12;
constexpr int MessageRow = 25;

constexpr std::string_view CivilianTimePrompt =
    "   Time:   :      (4 digits  01:00 - 12:59) plus a, p, m, or n";
constexpr std::string_view NoonMessage = "A time of 12:00 must be used with a suffix of M or N.";

class Form {
 public:
  Form(Program& program, Platform& io, std::string_view title, int channel)
      : p_(program),
        io_(io),
        s_(io.screen),
        title_(title),
        channel_(channel),
        mode_(program.timeMode == TimeMilitary ? TimeMilitary : TimeCivilian) {}

  ShowtimeEntryResult Run();

 private:
  void SetUp();
  void StartShowing();
  void WriteShowtimeList();
  void DrawLine(int line, bool first);
  void DrawFields();
  void DrawCell(int row, int col, char ch, bool cursor);

  // Moves the pointer up (-1) or down (+1), with or without the leaving rule of the line.
  void Move(int step, bool withRule);
  bool LeaveRule();
  void ChannelKey(const std::string& key, int action);
  void DateKey(const std::string& key, int action);
  void TimeKey(const std::string& key, int action);
  // A paste is typed into the cells as its characters would be, from line to line as typing
  // goes on, until it reaches the closing line, which takes no text: the rest is dropped (a
  // blank there would add the showing). Its wrong characters give one beep in all.
  void Paste(std::string_view text);
  // True when the title is done (written or handed back).
  bool Commit(bool another);
  void MaximumShowtimesNotice();

  int TimeCell() const;  // the index of the Time line cell under the cursor
  void Beep() {
    if (pasting_) {
      pasteBeeped_ = true;
    } else {
      io_.console.Beep();
    }
  }

  Program& p_;
  Platform& io_;
  TextScreen& s_;
  std::string title_;
  int channel_;
  int mode_;

  ShowingCells cells_;
  int line_ = ChannelLine;
  int cursor_ = FirstCell;
  std::string list_;
  int count_ = 0;
  ShowtimeEntryEnd end_ = ShowtimeEntryEnd::Abandoned;
  bool pasting_ = false;  // the beeps of a paste are held back, and given once
  bool pasteBeeped_ = false;
};

void Form::SetUp() {
  SetNormalColors(p_, s_);
  s_.Clear();
  p_.operationName = "ADDING";
  OperationHeader(p_, io_);
  s_.SetColor(p_.scheme.Cyan, p_.scheme.Blue);
  s_.Locate(InstructionRow, 13);
  s_.Print("Use up/down arrows to highlight desired line(s) below.");
  list_.clear();
  count_ = 0;
  SetNormalColors(p_, s_);
  s_.Locate(6, 1);
  s_.Print("Title: " + title_);
  s_.Locate(8, 1);
  s_.Print("Showtimes (so far): ");
}

void Form::StartShowing() {
  cells_ = ShowingCells{};
  line_ = ChannelLine;
  cursor_ = FirstCell;
  WriteShowtimeList();
  for (int line = ChannelLine; line <= ClosingLine; ++line) DrawLine(line, true);
  DrawFields();
}

// The list runs on from row 8, column 21 over rows 9 and 10 (60, 80 and 40 characters), so it is
// written character by character, without the fit rule of a text item.
void Form::WriteShowtimeList() {
  SetNormalColors(p_, s_);
  s_.Locate(8, 21);
  s_.PutChars(list_);
}

void Form::DrawLine(int line, bool first) {
  const int row = ShowtimePromptRows[line];
  const bool current = line == line_;
  const int bg = p_.scheme.Blue;
  int textColor = line == ClosingLine ? p_.scheme.Green : color::Normal;
  if (first) textColor = ShowtimePromptColors[line];
  if (current) textColor = color::BrightWhite;
  s_.Locate(row, 1);
  if (current) {
    s_.SetColor(color::BlinkYellow, bg);
    s_.PutChar(box::Pointer);
    s_.SetColor(textColor, bg);
    s_.PutChar(' ');
  } else {
    s_.SetColor(textColor, bg);
    s_.PutChars("  ");
  }
  if (line == ClosingLine) {
    // 75 characters on row 22 from column 3; the rest on row 23 after five blanks.
    std::string_view text = ShowtimePrompts[ClosingLine];
    s_.PutChars(text.substr(0, 75));
    s_.Locate(row + 1, 1);
    s_.PutChars("     ");
    s_.PutChars(text.substr(75));
  } else if (line == TimeLine && mode_ == TimeCivilian) {
    s_.Print(CivilianTimePrompt);
  } else {
    s_.Print(ShowtimePrompts[line]);
  }
  SetNormalColors(p_, s_);
}

void Form::DrawCell(int row, int col, char ch, bool cursor) {
  const int fg = p_.scheme.Blue + (cursor ? color::Blink : 0);
  s_.SetCell(row, col, Cell{static_cast<unsigned char>(ch), static_cast<unsigned char>(fg), 7});
}

void Form::DrawFields() {
  const int channelRow = ShowtimePromptRows[ChannelLine];
  const int dateRow = ShowtimePromptRows[DateLine];
  const int timeRow = ShowtimePromptRows[TimeLine];
  for (int i = 0; i < 2; ++i) {
    const int col = FirstCell + i;
    DrawCell(channelRow, col, cells_.channel[i], line_ == ChannelLine && cursor_ == col);
    DrawCell(dateRow, col, cells_.date[i], line_ == DateLine && cursor_ == col);
  }
  for (int cell = 0; cell < TimeCellCount(mode_); ++cell) {
    const int col = TimeCellColumn(mode_, cell);
    DrawCell(timeRow, col, TimeCellChar(cells_, cell), line_ == TimeLine && cursor_ == col);
  }
  if (mode_ == TimeCivilian) {
    const auto normal = static_cast<unsigned char>(color::Normal);
    const auto bg = static_cast<unsigned char>(p_.scheme.Blue);
    s_.SetCell(timeRow, 14, Cell{':', normal, bg});
    s_.SetCell(timeRow, 17, Cell{' ', normal, bg});
  }
}

int Form::TimeCell() const {
  for (int cell = 0; cell < TimeCellCount(mode_); ++cell) {
    if (TimeCellColumn(mode_, cell) == cursor_) return cell;
  }
  return 0;
}

bool Form::LeaveRule() {
  switch (line_) {
    case ChannelLine:
      RightJustifyChannel(cells_);
      return true;
    case DateLine:
      return DateLineCheck(cells_);
    case TimeLine: {
      const TimeLineResult result = TimeLineCheck(mode_, cells_);
      if (result == TimeLineResult::NoonNeedsSuffix) {
        s_.Locate(MessageRow, 1);
        s_.PutChars(NoonMessage);
      }
      return result == TimeLineResult::Passed;
    }
    default:
      return true;
  }
}

void Form::Move(int step, bool withRule) {
  // Line 1 is right-justified however it is left; its rule never refuses.
  if ((withRule || line_ == ChannelLine) && !LeaveRule()) {
    Beep();
    return;
  }
  const int left = line_;
  line_ = (line_ - 1 + step + 4) % 4 + 1;
  cursor_ = FirstCell;
  DrawLine(left, false);
  DrawLine(line_, false);
  DrawFields();
}

void Form::ChannelKey(const std::string& key, int action) {
  const int code = KeyCode(key);
  if (action == ActionLeft) {
    if (cursor_ > FirstCell) --cursor_;
  } else if (action == ActionRight) {
    if (cursor_ == FirstCell) {
      ++cursor_;
    } else {
      Move(+1, true);
      return;
    }
  } else if (key.size() != 1 || code < 32 || code == 127) {
    // Backspace, the other extended keys and control characters stand for no character; a
    // line end or a control code stored in a channel would break the record's line.
    Beep();
    return;
  } else {
    cells_.channel[cursor_ - FirstCell] = key[0];
    if (cursor_ == FirstCell) {
      ++cursor_;
    } else {
      Move(+1, true);
      return;
    }
  }
  DrawFields();
}

void Form::DateKey(const std::string& key, int action) {
  const int i = cursor_ - FirstCell;
  if (action == ActionLeft) {
    if (i == 1) --cursor_;
  } else if (action == ActionRight) {
    if (i == 0 && cells_.date[0] >= '0' && cells_.date[0] <= '3') {
      ++cursor_;
    } else {
      Beep();
      return;
    }
  } else {
    const char ch = key.size() == 1 ? key[0] : '\0';
    const bool valid = ch >= '0' && ch <= (i == 0 ? '3' : '9');
    if (!valid) {
      Beep();
      return;
    }
    cells_.date[i] = ch;
    if (cells_.date[0] == '0' && cells_.date[1] == '0') {
      Beep();
      cursor_ = FirstCell + 1;
    } else if (i == 0) {
      ++cursor_;
    } else {
      Move(+1, false);
      return;
    }
  }
  DrawFields();
}

void Form::TimeKey(const std::string& key, int action) {
  const int cell = TimeCell();
  const int last = TimeCellCount(mode_) - 1;
  auto advance = [&] {
    if (cell == last) {
      Move(+1, false);
    } else {
      cursor_ = TimeCellColumn(mode_, cell + 1);
      DrawFields();
    }
  };
  if (action == ActionLeft) {
    if (cell > 0) cursor_ = TimeCellColumn(mode_, cell - 1);
    DrawFields();
  } else if (action == ActionRight) {
    if (TimeCellTest(mode_, cells_, cell, TimeCellChar(cells_, cell))) {
      advance();
    } else {
      Beep();
    }
  } else if (key.size() == 1 && TimeCellTest(mode_, cells_, cell, key[0])) {
    StoreTimeCell(cells_, cell, key[0]);
    advance();
  } else {
    Beep();
  }
}

void Form::Paste(std::string_view text) {
  pasting_ = true;
  pasteBeeped_ = false;
  for (char c : text) {
    const std::string key(1, c);
    if (line_ == ChannelLine) {
      ChannelKey(key, ActionNone);
    } else if (line_ == DateLine) {
      DateKey(key, ActionNone);
    } else if (line_ == TimeLine) {
      TimeKey(key, ActionNone);
    } else {
      break;
    }
  }
  pasting_ = false;
  if (pasteBeeped_) Beep();
}

bool Form::Commit(bool another) {
  const CommittedShowing showing = CommitShowing(mode_, cells_);
  if (showing.result == CommitResult::BadTime) {
    Beep();
    Move(+1, false);  // to line 1
    return false;
  }
  if (showing.result == CommitResult::BadDate) {
    Beep();
    Move(-1, false);  // to line 3
    return false;
  }
  list_ += ' ';
  list_ += showing.token;
  ++count_;
  if (count_ == MaxShowtimesPerTitle) {
    RunStep(p_, io_, LocationCode::ShowtimeWriteRecord,
            [&] { io_.disk.WriteRecord(channel_, title_, list_); });
    end_ = ShowtimeEntryEnd::Written;
    WriteShowtimeList();
    MaximumShowtimesNotice();
    return true;
  }
  if (another) {
    StartShowing();
    return false;
  }
  end_ = ShowtimeEntryEnd::Finished;
  return true;
}

void Form::MaximumShowtimesNotice() {
  SetNormalColors(p_, s_);
  s_.Locate(InstructionRow, 13);
  s_.PutChars(std::string(65, ' '));
  s_.Locate(ShowtimePromptRows[ChannelLine], 1);
  s_.PutChars(std::string(80, ' '));
  Beep();
  s_.SetColor(color::Yellow, p_.scheme.Blue);
  s_.Locate(16, 1);
  s_.Print(std::string(11, ' ') + "You have input the maximum number of showtimes per title." +
           std::string(11, ' '));
  s_.Locate(18, 1);
  s_.Print("    To input more, enter the title another time.  Press any key to continue.    ");
  for (int row = 22; row <= 23; ++row) {
    s_.Locate(row, 1);
    s_.PutChars(std::string(80, ' '));
  }
  SetNormalColors(p_, s_);
  WaitAnyKey(p_, io_);
}

ShowtimeEntryResult Form::Run() {
  SetUp();
  StartShowing();
  for (;;) {
    const KeyOrPaste next = WaitKeyOrPaste(p_, io_);
    if (next.paste) {
      Paste(next.text);
      continue;
    }
    const std::string& key = next.text;
    if (KeyCode(key) == KeyEsc) return {ShowtimeEntryEnd::Abandoned, ""};
    const int action = KeyActionOf(key);
    if (action == ActionUp) {
      Move(-1, true);
      continue;
    }
    if (action == ActionDown || (action == ActionReturn && line_ != ClosingLine)) {
      Move(+1, true);
      continue;
    }
    switch (line_) {
      case ChannelLine:
        ChannelKey(key, action);
        break;
      case DateLine:
        DateKey(key, action);
        break;
      case TimeLine:
        TimeKey(key, action);
        break;
      default:
        if (action == ActionReturn || KeyCode(key) == KeySpace) {
          if (Commit(action != ActionReturn)) return {end_, list_};
        }
        break;  // every other key is ignored on the closing line
    }
  }
}

}  // namespace

ShowtimeEntryResult ShowtimeEntryScreen(Program& program, Platform& io, std::string_view title,
                                        int channel) {
  Form form(program, io, title, channel);
  return form.Run();
}

}  // namespace kdl
