// The record editor on its own: its screen, the cursor and the fields, and every key.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/ChangeTitle.h"
#include "maintenance/LocateTitle.h"
#include "maintenance/RecordEditor.h"
#include "platform/files/Disk.h"

namespace kdl::test {
namespace {

using Keys = std::vector<std::string>;

// One key per character of the text.
Keys Chars(std::string_view text) {
  Keys keys;
  for (char c : text) keys.push_back(std::string(1, c));
  return keys;
}
// Takes the left list by value and appends to that copy, so script pieces can be chained with +
// and named lists such as `c.keys` stay as they were. Keys are played from left to right.
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// n = 0 gives an empty list, so a script may ask for no presses at all. A negative n would turn
// into a huge size in the cast, so callers must keep it at zero or above.
Keys Times(const std::string& k, int n) {
  return Keys(static_cast<size_t>(n), k);
}

// "0123456789" repeated to the length.
std::string Digits(size_t n) {
  // Position p, counted from 1, holds the digit (p - 1) % 10. So position 73 is '2' and position
  // 254 is '3', which lets a test tell from one cell which part of a long line is shown there.
  std::string text;
  for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('0' + i % 10));
  return text;
}

// One complete run of the editor, done inside the constructor: the keys are queued, the editor
// plays them, and the test then looks at the screen and at `result`. A script that does not end in
// a save, a delete or Esc stops at the editor's next wait, which leaves the screen as the last key
// made it.
struct EditorRun : Harness {
  // Filled only when RecordEditor returns. Empty means the keys ran out first, so a test must
  // assert it before reading through it.
  std::optional<EditedRecord> result;
  std::optional<int> status;  // ScriptEnded while the editor still waits
  // Counts every call of the check by the editor, also when the test gave no check of its own, so
  // 0 proves that the data line was not checked.
  int checks = 0;

  EditorRun(std::string_view title, std::string_view data, const Keys& keys,
            DataLineCheck check = {}) {
    // All keys go in before Run, because the run ends as soon as the editor waits and no key is
    // left.
    for (const auto& k : keys) Press(k);
    status = Run([&](Program& p, Platform& platform) {
      result = RecordEditor(p, platform, title, data, [&](std::string_view d) {
        ++checks;
        // Without a check from the test every data line passes, so a save then depends on the keys
        // alone.
        return check ? check(d) : true;
      });
    });
  }
};

// Text() gives rows as UTF-8, so row comparisons use this string, while At() gives the raw
// character code and the same pointer is compared there as 16.
const std::string Pointer = "\u25BA";  // code page 437 character 16

TEST(RecordEditor, OpeningScreenShowsTheRecordAndTheChoices) {
  EditorRun h("STAR TREK", " 5120800 AB121930", {});
  EXPECT_EQ(h.status, ScriptEnded);
  EXPECT_EQ(h.screen.RowText(2).substr(49, 21), "OPERATION:  CHANGING ");
  EXPECT_EQ(h.Text(6), "Use arrow keys to move cursor as desired and make corrections.  Finish by");
  EXPECT_EQ(h.Text(7),
            " selecting one of the 2 choices at screen bottom and press 'RETURN'.  Press");
  EXPECT_EQ(h.Text(8), " 'ESC' anytime to abandon operation without saving changes.");
  EXPECT_EQ(h.Text(9), "");
  EXPECT_EQ(h.Text(10), Pointer + "Title: STAR TREK");
  EXPECT_EQ(h.Text(11), "");
  EXPECT_EQ(h.Text(12), " Data:   5120800 AB121930");
  // 21 blanks put the arrow in column 22. The last of the 254 characters falls there too: rows 12
  // to 14 hold 72 + 80 + 80 = 232 of them, and 254 - 232 = 22.
  EXPECT_EQ(h.Text(16), std::string(21, ' ') + "\u2191");
  EXPECT_EQ(h.Text(17), std::string(21, ' ') + "254 characters");
  EXPECT_EQ(h.Text(23),
            std::string(17, ' ') + "SAVE CHANGES" + std::string(17, ' ') + "DELETE RECORD");
  EXPECT_EQ(h.Text(25), std::string(68, ' ') + "Overwrite");

  // A Cell is the character, its foreground and its background. Foreground 30 is yellow 14 plus 16
  // for blinking. The text cursor is not a colour of its own but the normal pair 7 on 1 swapped to
  // 1 on 7.
  EXPECT_EQ(h.At(10, 1), (Cell{16, 30, 1}));  // the pointer blinks yellow
  EXPECT_EQ(h.At(10, 2), (Cell{'T', 7, 1}));
  // Column 1 is kept for the pointer and "Title: " takes columns 2 to 8, so text starts in column
  // 9. That leaves 72 columns up to column 80, the longest title the editor takes.
  EXPECT_EQ(h.At(10, 9), (Cell{'S', 1, 7}));  // the cursor on the first title character
  EXPECT_EQ(h.At(10, 10), (Cell{'T', 7, 1}));
  EXPECT_EQ(h.At(12, 10), (Cell{'5', 7, 1}));
  EXPECT_EQ(h.At(23, 18), (Cell{'S', 7, 1}));  // neither choice highlighted yet
  EXPECT_EQ(h.At(25, 69), (Cell{'O', 15, 1}));
  EXPECT_EQ(h.At(20, 40), (Cell{' ', 7, 1}));
}

TEST(RecordEditor, DataLineIsLaidOutOverRows12To15) {
  const std::string data = Digits(254);
  EditorRun h("T", data, {});
  // Row 12 loses 8 columns to the pointer and the label, so it takes 72 characters. Rows 13 and 14
  // take 80 each and row 15 the last 22.
  EXPECT_EQ(h.Text(12), " Data:  " + data.substr(0, 72));
  EXPECT_EQ(h.Text(13), data.substr(72, 80));
  EXPECT_EQ(h.Text(14), data.substr(152, 80));
  EXPECT_EQ(h.Text(15), data.substr(232, 22));
  EXPECT_EQ(h.At(15, 22).ch, '3');  // character 254 stands over the arrow

  // The edge of the first row: 72 characters end exactly in column 80 and leave row 13 empty,
  // while the 73rd, a '2', goes to column 1 of row 13.
  EditorRun exact("T", Digits(72), {});
  EXPECT_EQ(exact.Text(12), " Data:  " + Digits(72));
  EXPECT_EQ(exact.Text(13), "");
  EditorRun one_more("T", Digits(73), {});
  EXPECT_EQ(one_more.Text(13), "2");
  EXPECT_EQ(one_more.At(13, 1).ch, '2');
}

TEST(RecordEditor, MovingBetweenFieldsMovesPointerHighlightAndCursor) {
  EditorRun down("STAR TREK", "DATA", {key::Down});
  EXPECT_EQ(down.Text(10), " Title: STAR TREK");
  EXPECT_EQ(down.At(10, 2), (Cell{'T', 7, 1}));
  EXPECT_EQ(down.At(10, 9), (Cell{'S', 7, 1}));  // the cursor has left the title
  EXPECT_EQ(down.Text(12), Pointer + "Data:  DATA");
  EXPECT_EQ(down.At(12, 1), (Cell{16, 30, 1}));
  EXPECT_EQ(down.At(12, 2), (Cell{'D', 15, 1}));
  EXPECT_EQ(down.At(12, 9), (Cell{'D', 1, 7}));

  // RETURN moves on like Down and saves nothing: title, data, choice line.
  EditorRun returns("STAR TREK", "DATA", {key::Return, key::Return});
  EXPECT_EQ(returns.status, ScriptEnded);
  EXPECT_FALSE(returns.result);
  EXPECT_EQ(returns.Text(12), " Data:  DATA");
  EXPECT_EQ(returns.At(12, 9), (Cell{'D', 7, 1}));
  // The pointer replaces the first of the 17 leading blanks, so the choices do not shift: SAVE
  // CHANGES still starts in column 18 and DELETE RECORD in column 17 + 12 + 17 + 1 = 47.
  EXPECT_EQ(returns.Text(23), Pointer + std::string(16, ' ') + "SAVE CHANGES" +
                                  std::string(17, ' ') + "DELETE RECORD");
  EXPECT_EQ(returns.At(23, 18), (Cell{'S', 15, 1}));
  EXPECT_EQ(returns.At(23, 47), (Cell{'D', 7, 1}));

  // Up from the title goes to the choice line; Down from there to the title again.
  EditorRun up("STAR TREK", "DATA", {key::Up});
  EXPECT_EQ(up.At(23, 1), (Cell{16, 30, 1}));
  EXPECT_EQ(up.Text(10), " Title: STAR TREK");
  // Title, data and choice line form a ring, so Up and then Down must restore everything the first
  // move changed: the pointer, the bright label or choice, and the cursor.
  EditorRun round("STAR TREK", "DATA", {key::Up, key::Down});
  EXPECT_EQ(round.Text(23),
            std::string(17, ' ') + "SAVE CHANGES" + std::string(17, ' ') + "DELETE RECORD");
  EXPECT_EQ(round.At(23, 18), (Cell{'S', 7, 1}));
  EXPECT_EQ(round.At(10, 2), (Cell{'T', 15, 1}));
  EXPECT_EQ(round.At(10, 9), (Cell{'S', 1, 7}));
  // Up from the choice line goes to the data field.
  EditorRun back("STAR TREK", "DATA", {key::Up, key::Up});
  EXPECT_EQ(back.At(12, 1), (Cell{16, 30, 1}));
}

TEST(RecordEditor, ChoiceLineArrowsSwitchTheChoice) {
  // Up is the shortest way from the title to the choice line. With two choices, either arrow
  // switches to the other one: Right twice is back at SAVE CHANGES, and a single Left already
  // stands on DELETE RECORD.
  EditorRun right("T", "D", {key::Up, key::Right});
  EXPECT_EQ(right.At(23, 18), (Cell{'S', 7, 1}));
  EXPECT_EQ(right.At(23, 47), (Cell{'D', 15, 1}));
  EditorRun both("T", "D", {key::Up, key::Right, key::Right});
  EXPECT_EQ(both.At(23, 18), (Cell{'S', 15, 1}));
  EXPECT_EQ(both.At(23, 47), (Cell{'D', 7, 1}));
  EditorRun left("T", "D", {key::Up, key::Left, key::Return});
  ASSERT_TRUE(left.result);
  EXPECT_EQ(left.result->choice, EditChoice::DeleteRecord);
  EXPECT_EQ(left.checks, 0);  // DELETE RECORD is never checked
  // The choice is kept while the editor runs, and shown again on coming back.
  EditorRun kept("T", "D", {key::Up, key::Left, key::Down, key::Up});
  EXPECT_EQ(kept.At(23, 47), (Cell{'D', 15, 1}));
  EXPECT_EQ(kept.At(23, 18), (Cell{'S', 7, 1}));
}

TEST(RecordEditor, InsKeySwitchesTheModeIndicator) {
  EditorRun once("T", "D", {key::Ins});
  EXPECT_EQ(once.Text(25), std::string(68, ' ') + "Insert");
  EXPECT_EQ(once.At(25, 69), (Cell{'I', 15, 1}));
  EditorRun twice("T", "D", {key::Ins, key::Up, key::Ins});  // on the choice line as well
  EXPECT_EQ(twice.Text(25), std::string(68, ' ') + "Overwrite");
}

// One row of the table below: the record given to the editor, the keys, and what must come back.
// `beeps` is the total for the run, so a case also fails when a key beeps that should be silent.
struct KeyCase {
  const char* name;
  std::string title, data;
  Keys keys;  // from the opening; the case then goes to the choice line and saves
  std::string savedTitle, savedData;
  int beeps;
};

TEST(RecordEditor, KeysEditTheFieldsAsDescribed) {
  const std::string A72(72, 'A');
  const std::string D254 = Digits(254);
  const std::string& Down = key::Down;
  const KeyCase cases[] = {
      {"a letter right after opening types into the title", "STAR TREK", "D", Chars("x"),
       "XTAR TREK", "D", 0},
      {"overwrite moves right", "STAR TREK", "D", Chars("bb"), "BBAR TREK", "D", 0},
      {"the data field keeps lower case", "T", "data", Keys{Down} + Chars("xy"), "T", "xyta", 0},
      {"typing past the end appends", "AB", "D", Keys{key::End} + Chars("cd"), "ACD", "D", 0},
      {"overwrite at 72 replaces the last and beeps", A72, "D", Keys{key::End} + Chars("bc"),
       std::string(71, 'A') + "C", "D", 2},
      {"insert into a full title beeps", A72, "D", Keys{key::Ins} + Chars("b"), A72, "D", 1},
      {"insert into a 254-character data line beeps", "T", D254,
       Keys{Down, key::Ins, key::End} + Chars("z"), "T", D254, 1},
      {"insert moves the rest right", "STAR TREK", "D",
       Times(key::Right, 4) + Keys{key::Ins} + Chars("s"), "STARS TREK", "D", 0},
      {"insert at the last position", "AB", "D", Keys{key::End, key::Ins} + Chars("x"), "AXB", "D",
       0},
      {"insert then overwrite", "ABC", "D",
       Keys{key::Ins} + Chars("x") + Keys{key::Ins} + Chars("y"), "XYBC", "D", 0},
      {"Del removes under the cursor", "ABC", "D", {key::Del}, "BC", "D", 0},
      {"Del on the last character moves left",
       "ABC",
       "D",
       {key::End, key::Del, key::Del},
       "A",
       "D",
       0},
      {"Del keeps the last character", "ABC", "D", Times(key::Del, 4), "C", "D", 2},
      {"Del then typing at the new cursor", "ABC", "D", Keys{key::End, key::Del} + Chars("x"), "AX",
       "D", 0},
      {"backspace, tab and others do nothing",
       "ABC",
       "D",
       {key::Backspace, key::Tab, "\x7f", "\xC8", key::F1, key::Extended(scan::PgDn)},
       "ABC",
       "D",
       0},
      {"left at position 1 beeps", "ABC", "D", {key::Left}, "ABC", "D", 1},
      {"left then type", "ABC", "D", Keys{key::End, key::Left} + Chars("x"), "AXC", "D", 0},
      {"right at 72 in the title beeps", A72, "D", {key::End, key::Right}, A72, "D", 1},
      {"right past the end appends a blank", "AB", "D",
       Keys{key::End, key::Right, key::Right} + Chars("c"), "AB C", "D", 0},
      {"right at 254 in the data field beeps",
       "T",
       D254,
       {Down, key::End, key::Right},
       "T",
       D254,
       1},
      {"overwrite at 254 replaces the last and beeps", "T", D254, Keys{Down, key::End} + Chars("z"),
       "T", D254.substr(0, 253) + "z", 1},
      {"home goes to position 1", "ABC", "D", Keys{key::End, key::Home} + Chars("x"), "XBC", "D",
       0},
      {"outer blanks are dropped, inner ones kept", "AB", "D",
       Keys{key::Ins} + Chars("  ") + Keys{key::End, key::Right, key::Right} + Chars("x") +
           Keys{key::Right, key::Right} + Chars(" "),
       "AB X", "D", 0},
      {"blanks typed into the data line are dropped at its ends", "T", "D",
       Keys{Down, key::Ins} + Chars("  "), "T", "D", 0},
      {"letters do nothing on the choice line", "T", "D", Keys{Down, Down} + Chars("xy"), "T", "D",
       0},
      {"home, end and del do nothing on the choice line",
       "T",
       "D",
       {Down, Down, key::Home, key::End, key::Del},
       "T",
       "D",
       0},
      {"each entry starts at position 1", "ABC", "DEF", Keys{key::End, Down, key::Up} + Chars("x"),
       "XBC", "DEF", 0},
      {"a field that is left keeps its edits", "ABC", "DEF",
       Chars("x") + Keys{Down} + Chars("y") + Keys{key::Up} + Chars("z"), "ZBC", "yEF", 0},
      // A field with no text: the cursor stands on a blank that is dropped again.
      {"empty title: typing", "", "D", Chars("ab"), "AB", "D", 0},
      {"empty title: right then typing", "", "D", Keys{key::Right} + Chars("x"), "X", "D", 0},
      {"empty title: end stays and del beeps", "", "D", {key::End, key::Del}, "", "D", 1},
      {"empty title: right stops at 72", "", "D", Times(key::Right, 80) + Chars("z"), "Z", "D", 10},
      {"empty data line: typing", "T", "", Keys{Down} + Chars("a b"), "T", "a b", 0},
      {"empty data line: right stops at 254", "T", "",
       Keys{Down} + Times(key::Right, 260) + Chars("zz"), "T", "z", 9},
      {"a title emptied to blanks is saved empty", "A", "D", Chars(" "), "", "D", 0},
  };
  for (const auto& c : cases) {
    // From wherever the keys leave the cursor: Up from the title, or Down to the choice line.
    Keys keys = c.keys;
    // Each case runs twice. This first run stops where the case's keys end and only serves to find
    // the field the cursor is in; the second plays the same keys from a fresh editor and goes on
    // to save.
    EditorRun probe(c.title, c.data, keys);
    // The pointer in column 1 tells the field: row 10 is the title, row 12 the data line, and
    // neither means the choice line, where Return can follow without another move.
    int field = probe.At(10, 1).ch == 16   ? TitleField
                : probe.At(12, 1).ch == 16 ? DataField
                                           : ChoiceLine;
    if (field == TitleField) keys.push_back(key::Up);
    if (field == DataField) keys.push_back(key::Down);
    // Return saves because SAVE CHANGES is the choice at the start. A new case that presses Left
    // or Right on the choice line would delete here instead and fail on the choice below.
    keys.push_back(key::Return);
    EditorRun h(c.title, c.data, keys);
    ASSERT_TRUE(h.result) << c.name;
    EXPECT_FALSE(h.result->abandoned) << c.name;
    EXPECT_EQ(h.result->choice, EditChoice::SaveChanges) << c.name;
    EXPECT_EQ(h.result->title, c.savedTitle) << c.name;
    EXPECT_EQ(h.result->data, c.savedData) << c.name;
    // The count covers the keys added to reach the choice line too, so it is right only as long as
    // those moves and the save make no sound.
    EXPECT_EQ(h.beeps(), c.beeps) << c.name;
    EXPECT_LE(h.result->title.size(), 72u) << c.name;
    EXPECT_LE(h.result->data.size(), 254u) << c.name;
  }
}

TEST(RecordEditor, CursorIsAReversedCellThatMovesWithTheKeys) {
  EditorRun h("ABC", "D", {key::Right});
  EXPECT_EQ(h.At(10, 9), (Cell{'A', 7, 1}));
  EXPECT_EQ(h.At(10, 10), (Cell{'B', 1, 7}));

  // Right from the last character makes a third position with a blank in it. It is in column 8 + 3
  // = 11 and shows as a reversed blank.
  EditorRun appended("AB", "D", {key::End, key::Right});
  EXPECT_EQ(appended.At(10, 11), (Cell{' ', 1, 7}));

  EditorRun typed("AB", "D", Chars("x"));
  EXPECT_EQ(typed.At(10, 9), (Cell{'X', 7, 1}));
  EXPECT_EQ(typed.At(10, 10), (Cell{'B', 1, 7}));

  // In the data field the cursor follows the four rows of the layout.
  const std::string data = Digits(254);
  // Positions on both sides of each row break. Position 72 is in column 8 + 72 = 80 of row 12 and
  // 73 starts row 13; 152 - 72 = 80 ends row 13; 232 would end row 14, so 233 starts row 15.
  const std::vector<std::pair<int, std::pair<int, int>>> places = {
      {72, {12, 80}}, {73, {13, 1}},  {152, {13, 80}},
      {153, {14, 1}}, {233, {15, 1}}, {254, {15, 22}}};
  for (auto [position, cell] : places) {
    // Down enters the data field at position 1, so position p takes p - 1 presses of Right.
    EditorRun d("T", data, Keys{key::Down} + Times(key::Right, position - 1));
    auto [row, col] = cell;
    EXPECT_EQ(d.At(row, col), (Cell{static_cast<unsigned char>(data[position - 1]), 1, 7}))
        << position;
  }

  // Overwrite at 72: the new character stays under the cursor.
  EditorRun full(std::string(72, 'A'), "D", Keys{key::End} + Chars("b"));
  EXPECT_EQ(full.At(10, 80), (Cell{'B', 1, 7}));
  EXPECT_EQ(full.At(10, 79), (Cell{'A', 7, 1}));
}

TEST(RecordEditor, EditsRedrawTheField) {
  // Del in a data line of 80 characters: everything after moves left, the old last cell blank.
  const std::string data = Digits(80);
  // 80 characters fill row 12 with 72 and row 13 with 8. After Del, 79 are left, so row 13 shows 7
  // and its column 8 has to be painted blank, or the old last digit would stay on the screen.
  EditorRun del("T", data, {key::Down, key::Del});
  EXPECT_EQ(del.Text(12), Pointer + "Data:  " + data.substr(1, 72));
  EXPECT_EQ(del.Text(13), data.substr(73, 7));
  EXPECT_EQ(del.At(13, 8), (Cell{' ', 7, 1}));
  EXPECT_EQ(del.At(12, 9), (Cell{'1', 1, 7}));

  // Del on a 73-character data line brings it back onto row 12 alone.
  EditorRun back("T", Digits(73), {key::Down, key::Del});
  EXPECT_EQ(back.Text(12), Pointer + "Data:  " + Digits(73).substr(1));
  EXPECT_EQ(back.Text(13), "");

  // Insert into a 72-character data line pushes its last character to row 13.
  EditorRun ins("T", Digits(72), Keys{key::Down, key::Ins} + Chars("x"));
  EXPECT_EQ(ins.Text(12), Pointer + "Data:  x" + Digits(71));
  EXPECT_EQ(ins.Text(13), "1");
  EXPECT_EQ(ins.At(12, 10), (Cell{'0', 1, 7}));

  // Insert in the title moves the rest right.
  EditorRun title("ABC", "D", Keys{key::Ins} + Chars("x"));
  EXPECT_EQ(title.Text(10), Pointer + "Title: XABC");
  EXPECT_EQ(title.At(10, 10), (Cell{'A', 1, 7}));

  // Del on the last character of the title.
  EditorRun last("ABC", "D", {key::End, key::Del});
  EXPECT_EQ(last.Text(10), Pointer + "Title: AB");
  EXPECT_EQ(last.At(10, 10), (Cell{'B', 1, 7}));
}

TEST(RecordEditor, LeavingAFieldShowsItWithoutOuterBlanks) {
  // Two blanks are inserted before "AB", and the data line already has outer blanks. While it is
  // edited its Y stands at position 5, column 13; without the outer blanks it moves to column 11,
  // so the old Y has to be wiped from the row.
  EditorRun h("AB", "  X Y  ", Keys{key::Ins} + Chars("  ") + Keys{key::Down, key::Down});
  EXPECT_EQ(h.Text(10), " Title: AB");
  EXPECT_EQ(h.Text(12), " Data:  X Y");  // nothing of the old text is left behind
  EXPECT_EQ(h.At(12, 14), (Cell{' ', 7, 1}));
}

TEST(RecordEditor, EscAbandonsFromEveryField) {
  // The first "x" makes a change in the title, then the keys lead to the title itself, the data
  // field or the choice line. Esc must drop the change from each of them, and without a call of
  // the check.
  for (const Keys& keys : {Keys{}, Keys{key::Down}, Keys{key::Up}}) {
    EditorRun h("ABC", "DEF", Chars("x") + keys + Chars("y") + Keys{key::Esc});
    ASSERT_TRUE(h.result);
    EXPECT_TRUE(h.result->abandoned);
    EXPECT_EQ(h.checks, 0);
  }
}

TEST(RecordEditor, FailedCheckReturnsToTheDataField) {
  // The check refuses data lines holding "BAD"; the user mends the line and saves.
  auto noBad = [](std::string_view d) { return d.find("BAD") == std::string_view::npos; };
  // Return on SAVE CHANGES runs the check, which refuses. The editor does not return then: it puts
  // the pointer and the cursor at the start of the data field and waits, which is where this
  // script ends.
  EditorRun refused("T", "BAD 5120800", {key::Up, key::Return}, noBad);
  EXPECT_EQ(refused.checks, 1);
  EXPECT_FALSE(refused.result);
  EXPECT_EQ(refused.status, ScriptEnded);
  EXPECT_EQ(refused.At(12, 1), (Cell{16, 30, 1}));
  EXPECT_EQ(refused.At(23, 1), (Cell{' ', 7, 1}));
  EXPECT_EQ(refused.At(12, 9), (Cell{'B', 1, 7}));

  // After the refusal the cursor stands at position 1, so four Dels remove "BAD " and leave
  // "5120800". Down leads to the choice line, still on SAVE CHANGES, and Return checks a second
  // time.
  EditorRun mended("T", "BAD 5120800",
                   Keys{key::Up, key::Return} + Times(key::Del, 4) + Keys{key::Down, key::Return},
                   noBad);
  EXPECT_EQ(mended.checks, 2);
  ASSERT_TRUE(mended.result);
  EXPECT_EQ(mended.result->data, "5120800");

  // DELETE RECORD is carried out without the check.
  EditorRun deleted("T", "BAD", {key::Up, key::Right, key::Return}, noBad);
  EXPECT_EQ(deleted.checks, 0);
  ASSERT_TRUE(deleted.result);
  EXPECT_EQ(deleted.result->choice, EditChoice::DeleteRecord);
}

TEST(RecordEditor, FieldNeverEnteredIsSavedAsLocated) {
  // The title is left (Up), so it loses its outer blanks; the data field is never entered.
  EditorRun h(" SPACED TITLE ", " 5120800", {key::Up, key::Return});
  ASSERT_TRUE(h.result);
  EXPECT_EQ(h.result->title, "SPACED TITLE");
  EXPECT_EQ(h.result->data, " 5120800");
}

// Change title or data as an operation: Locate title first keeps a record, then the editor.
using Recs = std::vector<std::pair<std::string, std::string>>;

// Locates a record in the constructor and edits it in Change. Both run on the same program state
// and disk, because ChangeTitle works on the record that LocateTitle left behind; `titleLocated`
// must be true in between.
struct Changing : Harness {
  Changing(const std::string& file, const Recs& records, std::string_view term) {
    program.activeFile = file == "CURRFIL" ? TitleFile::Current : TitleFile::Library;
    program.currentMenu = Menu::Edit;
    program.currentItem = 1;
    WriteFile(file, Records(records));
    // The search term and its Return find the record, and Esc keeps it. All three are used up by
    // LocateTitle, so the keys given to Change start in the editor.
    Type(term).Press(key::Return).Press(key::Esc);
    Run(LocateTitle);
    EXPECT_TRUE(program.titleLocated);
  }
  // Gives ScriptEnded while the operation still waits for a key, and nullopt when it came to an
  // end. `returnedToMenu` tells a plain return from a jump back to the menu, since both give
  // nullopt.
  std::optional<int> Change(const Keys& keys) {
    for (const auto& k : keys) Press(k);
    return Run(ChangeTitle);
  }
};

const Recs Three = {{"ALPHA", " 5120800"}, {"STAR TREK", " 5120900"}, {"OMEGA", ""}};

TEST(ChangeTitle, SaveWritesTheEditedRecordInItsPlace) {
  Changing h("CURRFIL", Three, "trek");
  // Locating may have beeped already, so only the difference belongs to the change.
  const int beepsBefore = h.beeps();
  // Has to be in place before the change runs: the "Please wait" line is replaced by the closing
  // message, and the final screen no longer shows it.
  RowHistory row25(h, 25);
  // The "x" overwrites the S. In the data " 5120900", End stands on position 8 and two Rights lead
  // to position 10, leaving a blank at 9 before the new showtime. The leading blank goes when the
  // field is left, so "5120900 6121930" is saved.
  auto status = h.Change(Chars("x") + Keys{key::Down, key::End, key::Right, key::Right} +
                         Chars("6121930") + Keys{key::Down, key::Return});
  EXPECT_EQ(status, ScriptEnded);  // waiting for any key after the rebuild
  const std::string rewritten =
      Records({{"ALPHA", " 5120800"}, {"XTAR TREK", "5120900 6121930"}, {"OMEGA", ""}});
  EXPECT_EQ(h.ReadFile("CURRFIL"), rewritten);
  EXPECT_EQ(h.ReadFile("WFL"), rewritten);
  EXPECT_TRUE(row25.Saw(std::string(23, ' ') + "Please wait.  Rebuilding CURRFIL."));
  EXPECT_EQ(h.Text(25), "               CURRFIL rebuilt.  Press any key to return to menu.");
  EXPECT_EQ(h.At(25, 16), (Cell{'C', 14, 1}));
  EXPECT_EQ(h.At(23, 1), (Cell{' ', 7, 1}));  // the pointer is gone
  EXPECT_EQ(h.beeps() - beepsBefore, 1);

  Changing done("LIBFIL", Three, "trek");
  // The last key, a blank, answers "Press any key to return to menu", so here the operation ends
  // and its cleaning up can be checked: no located title and both files closed.
  done.Change({key::Up, key::Return, " "});
  EXPECT_FALSE(done.program.titleLocated);
  EXPECT_EQ(done.program.currentItem, 1);
  EXPECT_FALSE(done.disk.IsOpen(1));
  EXPECT_FALSE(done.disk.IsOpen(2));
  EXPECT_EQ(done.ReadFile("LIBFIL"), Records(Three));  // saved unchanged
}

TEST(ChangeTitle, MalformedShowtimeCannotBeSavedUntilMended) {
  const Recs records = {{"ALPHA", ""}, {"BETA", " 5120800 51209"}, {"GAMMA", ""}};
  Changing refused("CURRFIL", records, "beta");
  EXPECT_EQ(refused.Change({key::Up, key::Return}), ScriptEnded);
  EXPECT_EQ(refused.ReadFile("CURRFIL"), Records(records));
  EXPECT_EQ(refused.Text(16).substr(0, 29), "  Syntax error(s) in showtime");
  EXPECT_EQ(refused.At(12, 1), (Cell{16, 30, 1}));    // back in the data field
  // The data is " 5120800 51209", whose second token starts at position 10, so column 8 + 10 = 18.
  // Foreground 31 is bright white 15 plus 16 for blinking.
  EXPECT_EQ(refused.At(12, 18), (Cell{'5', 31, 1}));  // the bad token's first character
  EXPECT_EQ(refused.At(23, 1), (Cell{' ', 7, 1}));
  EXPECT_TRUE(refused.program.titleLocated);

  // Saving again without a change is refused again.
  Changing again("CURRFIL", records, "beta");
  // The refusal leaves the cursor in the data field, so Down and Return save again. Leaving the
  // field drops the leading blank, but the short token is still there and is refused as before.
  EXPECT_EQ(again.Change({key::Up, key::Return, key::Down, key::Return}), ScriptEnded);
  EXPECT_EQ(again.ReadFile("CURRFIL"), Records(records));
  EXPECT_EQ(again.At(12, 1), (Cell{16, 30, 1}));

  // Mended: the bad token and its blank deleted from the end.
  Changing mended("CURRFIL", records, "beta");
  // Del on the last character removes it and steps left, so from the end six Dels take the five
  // digits of "51209" and the blank before them. Leaving the field then drops the leading blank
  // too, which is why "5120800" is expected without one.
  mended.Change(Keys{key::Up, key::Return, key::End} + Times(key::Del, 6) +
                Keys{key::Down, key::Return, " "});
  EXPECT_EQ(mended.ReadFile("CURRFIL"),
            Records({{"ALPHA", ""}, {"BETA", "5120800"}, {"GAMMA", ""}}));

  // DELETE RECORD needs no check.
  Changing deleted("CURRFIL", records, "beta");
  deleted.Change({key::Up, key::Right, key::Return, " "});
  EXPECT_EQ(deleted.ReadFile("CURRFIL"), Records({{"ALPHA", ""}, {"GAMMA", ""}}));
}

TEST(ChangeTitle, TooManyShowtimesCannotBeSaved) {
  std::string data;
  // Gives " 5120801" to " 5120821", the zero keeping each showtime at seven digits. That is 21 * 8
  // = 168 characters, well under 254, so the refusal cannot come from the length of the line.
  for (int i = 1; i <= 21; ++i)
    data += " 51208" + std::string(i < 10 ? "0" : "") + std::to_string(i);
  Changing h("CURRFIL", {{"MANY", data}}, "many");
  EXPECT_EQ(h.Change({key::Up, key::Return}), ScriptEnded);
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records({{"MANY", data}}));
  EXPECT_EQ(h.At(12, 1), (Cell{16, 30, 1}));
}

TEST(ChangeTitle, LibraryDataIsNeverChecked) {
  const Recs records = {{"FILM", "Not a showtime 99 at all"}};
  Changing h("LIBFIL", records, "film");
  // Only the first letter changes, to a small "n", as the data field keeps the case typed. The
  // same text would hold malformed showtimes in CURRFIL, but in LIBFIL it is saved as it stands.
  h.Change(Keys{key::Down} + Chars("n") + Keys{key::Down, key::Return, " "});
  EXPECT_EQ(h.ReadFile("LIBFIL"), Records({{"FILM", "not a showtime 99 at all"}}));
}

TEST(ChangeTitle, DeleteRecordRemovesItFromEitherFile) {
  for (const std::string file : {"CURRFIL", "LIBFIL"}) {
    Changing h(file, Three, "alpha");
    h.Change({key::Up, key::Left, key::Return, " "});
    EXPECT_EQ(h.ReadFile(file), Records({Three[1], Three[2]})) << file;
    EXPECT_EQ(h.ReadFile("WFL"), Records({Three[1], Three[2]})) << file;
    EXPECT_FALSE(h.program.titleLocated);
    EXPECT_EQ(h.program.currentItem, 1);
  }
}

TEST(ChangeTitle, EscAfterChangesLeavesTheFileAsItWas) {
  // The keys before `where` end in the data field, so the three lists press Esc in the data field,
  // on the choice line and, round the ring, in the title.
  for (const Keys& where : {Keys{}, Keys{key::Down}, Keys{key::Down, key::Down}}) {
    Changing h("CURRFIL", Three, "trek");
    auto status =
        h.Change(Chars("zz") + Keys{key::Down, key::Del, key::Del} + where + Keys{key::Esc});
    // No closing key is in the script, so nullopt also shows that giving up returns at once,
    // without a message to answer.
    EXPECT_EQ(status, std::nullopt);
    EXPECT_FALSE(h.returnedToMenu);
    EXPECT_EQ(h.ReadFile("CURRFIL"), Records(Three));
    EXPECT_FALSE(h.program.titleLocated);
    EXPECT_EQ(h.program.currentItem, 1);
    EXPECT_FALSE(h.disk.IsOpen(1));
    EXPECT_FALSE(h.disk.IsOpen(2));
  }
}

TEST(ChangeTitle, EscAtARebuildPromptGivesTheRecordUp) {
  Changing h("CURRFIL", Three, "trek");
  h.files.Fail(FileCall::Open, "WFL", 1, true);  // WFL cannot be opened for reading back
  std::string prompt;
  // Only looks at the screen and presses nothing: the Esc that answers the prompt is already
  // queued. The text must be caught here, while the program waits, because it may be gone once the
  // run has ended.
  h.console.onWait = [&](int) {
    if (h.Text(25).rfind("Problem", 0) == 0) prompt = h.Text(25);
  };
  EXPECT_EQ(h.Change(Chars("x") + Keys{key::Up, key::Return, key::Esc}), std::nullopt);
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_EQ(prompt, "Problem with WFL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu");
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records(Three));
  EXPECT_FALSE(h.program.titleLocated);
  EXPECT_EQ(h.program.currentItem, 1);
}

// The road of a change through the whole program.
TEST(ChangeTitle, ThroughTheMenus) {
  Harness h;
  h.WriteFile("CURRFIL", Records(Three));
  h.PassOpening();
  h.Press(key::Return);                                  // Use CURRENT TITLES file
  h.Press(key::Return).Type("trek").Press(key::Return);  // Locate title
  h.Press(key::Esc);                                     // keep STAR TREK
  // Counts every key from the opening on, so a key added or removed above must change this number
  // too. Otherwise the rows are read at another wait, or not at all.
  const int menuWait = 10;                               // keys taken when the menu waits again
  std::string menuTitleRow, menuDataRow;
  h.console.onWait = [&](int taken) {
    if (taken == menuWait) {
      menuTitleRow = h.Text(20);
      menuDataRow = h.Text(21);
    }
  };
  h.Press(key::Return);  // Change title or data
  // "the" overwrites "STA", giving "THER TREK" with the cursor on the R, and Del removes it: "THE
  // TREK". The data field is never entered, so " 5120900" keeps its blank in the file.
  for (const auto& k : Chars("the") + Keys{key::Del, key::Up, key::Return}) h.Press(k);  // save
  h.Press(" ");
  EXPECT_EQ(h.RunProgram(), ScriptEnded);
  EXPECT_EQ(menuTitleRow, "Title: STAR TREK");
  EXPECT_EQ(menuDataRow, "Data:  5120900");
  const std::string rewritten =
      Records({{"ALPHA", " 5120800"}, {"THE TREK", " 5120900"}, {"OMEGA", ""}});
  EXPECT_EQ(h.ReadFile("CURRFIL"), rewritten);
  EXPECT_EQ(h.ReadFile("WFL"), rewritten);
  EXPECT_EQ(h.program.currentMenu, Menu::Edit);
  EXPECT_EQ(h.program.currentItem, 1);
  EXPECT_FALSE(h.program.titleLocated);
  // After the save no title is located any more, so the menu must not go on showing the old one in
  // row 20.
  EXPECT_EQ(h.Text(20), "");
}

}  // namespace
}  // namespace kdl::test
