// The record editor keeps two copies of each text: the working title and data line (what will
// be saved, without outer blanks) and, for the field that is current, the field text being
// edited with its cursor P. Invariants while the title or data field is current:
//  - the field text is never empty and P stands on one of its characters (1 <= P <= length);
//    moving past the end appends one blank, and a field that is empty when entered gets one
//    blank to stand on, dropped again with the other outer blanks when the field is left;
//  - the title field text holds at most 72 characters, the data field text at most 254;
//  - the screen shows the field text in the layout below, with the cell under P reversed.
// Layout: the title's character P at row 10, column P + 8; the data line's at row 12 from
// column 9 (1 to 72), rows 13 and 14 from column 1 (73 to 152, 153 to 232), row 15 from
// column 1 (233 to 254).
#include "maintenance/RecordEditor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "records/TitleText.h"
#include "ui/Colors.h"
#include "ui/KeyWaits.h"
#include "ui/OperationHeader.h"
#include "ui/Pieces.h"

namespace kdl {

namespace {

constexpr int TitleRow = 10;
constexpr int DataRow = 12;
constexpr int ChoiceRow = 23;
constexpr int TextColumn = 9;
constexpr int SaveColumn = 18;
constexpr int DeleteColumn = 47;

constexpr std::string_view SaveText = "SAVE CHANGES";
constexpr std::string_view DeleteText = "DELETE RECORD";

std::string ChoiceLineText() {
  return std::string(17, ' ') + std::string(SaveText) + std::string(17, ' ') +
         std::string(DeleteText);
}

// The text without leading and trailing blanks.
std::string WithoutOuterBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

class Editor {
 public:
  Editor(Program& p, Platform& io, std::string_view title, std::string_view data)
      : p_(p),
        io_(io),
        s_(io.screen),
        workingTitle_(Piece(title, 0, MaxTitleLength)),
        workingData_(Piece(data, 0, MaxDataLength)) {}

  void Open();
  // The result once the editor is finished with this key.
  std::optional<EditedRecord> Key(const std::string& key, const DataLineCheck& saveCheck);
  // A paste is typed at the cursor in the title or data field, as far as the field takes it,
  // with one beep where it stops; on the choice line it is dropped. It never finishes the editor.
  void Paste(std::string_view text);

 private:
  bool InTextField() const { return field_ != ChoiceLine; }
  int Limit() const { return field_ == TitleField ? MaxTitleLength : MaxDataLength; }
  int Length() const { return static_cast<int>(text_.size()); }
  int FieldRow(int field) const {
    return field == TitleField ? TitleRow : field == DataField ? DataRow : ChoiceRow;
  }

  void Beep() { io_.console.Beep(); }

  std::pair<int, int> CellOf(int pos) const;
  void DrawCursor(bool reversed);
  void MoveCursor(int pos);
  void WriteDataText(std::string_view text);
  void RedrawField(int lengthBefore);
  void DrawChoice(EditChoice choice, int fg);

  void LeaveField();
  void EnterField(int field);
  void MoveToField(int field);

  void CursorRight();
  void DeleteCharacter();
  bool TypeCharacter(char c);
  void SwitchMode();
  void SwitchChoice();

  Program& p_;
  Platform& io_;
  TextScreen& s_;
  std::string workingTitle_;
  std::string workingData_;
  int field_ = TitleField;
  std::string text_;  // the field text of the current title or data field
  int pos_ = 1;       // the cursor P, 1-based
  bool insert_ = false;
  EditChoice choice_ = EditChoice::SaveChanges;
};

std::pair<int, int> Editor::CellOf(int pos) const {
  if (field_ == TitleField || pos <= 72) return {FieldRow(field_), pos + 8};
  if (pos <= 152) return {13, pos - 72};
  if (pos <= 232) return {14, pos - 152};
  return {15, pos - 232};
}

void Editor::DrawCursor(bool reversed) {
  auto [row, col] = CellOf(pos_);
  s_.Locate(row, col);
  if (reversed) SetHighlightColors(p_, s_);
  s_.PutChar(static_cast<unsigned char>(text_[pos_ - 1]));
  SetNormalColors(p_, s_);
}

void Editor::MoveCursor(int pos) {
  DrawCursor(false);
  pos_ = pos;
  DrawCursor(true);
}

// The data line from row 12, column 9 in its four pieces; pieces it does not reach are left as
// they are.
void Editor::WriteDataText(std::string_view text) {
  s_.Locate(DataRow, TextColumn);
  s_.Print(Piece(text, 0, 72));
  const std::array<std::pair<int, size_t>, 3> rest{{{13, 72}, {14, 152}, {15, 232}}};
  for (auto [row, from] : rest) {
    if (from >= text.size()) break;
    s_.Locate(row, 1);
    s_.Print(Piece(text, from, row == 15 ? 22 : 80));
  }
}

// After a change of the field text: row 10 or 12 from column 9 again, and rows 13 to 15 when
// the data line reaches them now or did before.
void Editor::RedrawField(int lengthBefore) {
  SetNormalColors(p_, s_);
  const int row = FieldRow(field_);
  s_.Locate(row, TextColumn);
  s_.PutChars(std::string(72, ' '));
  s_.Locate(row, TextColumn);
  s_.Print(Piece(text_, 0, 72));
  if (field_ == DataField && std::max(Length(), lengthBefore) > 72) {
    for (int r = 13; r <= 15; ++r) {
      s_.Locate(r, 1);
      s_.PutChars(std::string(80, ' '));
    }
    WriteDataText(text_);
  }
  DrawCursor(true);
}

void Editor::DrawChoice(EditChoice choice, int fg) {
  s_.SetForeground(fg);
  if (choice == EditChoice::SaveChanges) {
    s_.Locate(ChoiceRow, SaveColumn);
    s_.Print(SaveText);
  } else {
    s_.Locate(ChoiceRow, DeleteColumn);
    s_.Print(DeleteText);
  }
  SetNormalColors(p_, s_);
}

void Editor::Open() {
  SetNormalColors(p_, s_);
  s_.Clear();
  p_.operationName = "CHANGING";
  OperationHeader(p_, io_);
  SetNormalColors(p_, s_);
  s_.Locate(6, 1);
  s_.Print("Use arrow keys to move cursor as desired and make corrections.  Finish by");
  s_.Locate(7, 1);
  s_.Print(" selecting one of the 2 choices at screen bottom and press 'RETURN'.  Press");
  s_.Locate(8, 1);
  s_.Print(" 'ESC' anytime to abandon operation without saving changes.");

  s_.Locate(TitleRow, 2);
  s_.Print("Title: ");
  s_.Locate(TitleRow, TextColumn);
  s_.Print(workingTitle_);
  s_.Locate(DataRow, 2);
  s_.Print("Data:  ");
  WriteDataText(workingData_);

  s_.Locate(16, 22);
  s_.PutChar(box::UpArrow);
  s_.Locate(17, 22);
  s_.Print("254 characters");

  s_.Locate(ChoiceRow, 1);
  s_.Print(ChoiceLineText());
  s_.SetForeground(color::BrightWhite);
  s_.Locate(25, 69);
  s_.Print("Overwrite");

  s_.SetForeground(color::BlinkYellow);
  s_.Locate(TitleRow, 1);
  s_.PutChar(box::Pointer);
  SetNormalColors(p_, s_);
  field_ = TitleField;
  text_ = workingTitle_.empty() ? std::string(" ") : workingTitle_;
  pos_ = 1;
  DrawCursor(true);
}

// Steps 2 and 3 of a move: the field text without outer blanks becomes the working copy, and
// the field is drawn again in the normal colours from column 1, which erases the pointer, the
// cursor and the highlight.
void Editor::LeaveField() {
  SetNormalColors(p_, s_);
  s_.Locate(FieldRow(field_), 1);
  if (field_ == ChoiceLine) {
    s_.Print(ChoiceLineText());
    return;
  }
  const size_t shownLength = text_.size();
  std::string kept = WithoutOuterBlanks(text_);
  if (field_ == TitleField) {
    workingTitle_ = kept;
    s_.Print(" Title: ");
    std::string padded = kept;
    padded.resize(72, ' ');
    s_.Print(padded);
  } else {
    workingData_ = kept;
    s_.Print(" Data:  ");
    // Padded to the length shown, so that no character is left behind where the text was
    // shifted left by dropping its leading blanks.
    std::string padded = kept;
    padded.resize(std::max(kept.size(), shownLength), ' ');
    WriteDataText(padded);
  }
}

// Steps 4 and 5: the pointer, the highlight of the new field, its text with the cursor on 1.
void Editor::EnterField(int field) {
  field_ = field;
  s_.SetForeground(color::BlinkYellow);
  s_.Locate(FieldRow(field), 1);
  s_.PutChar(box::Pointer);
  if (field == ChoiceLine) {
    DrawChoice(choice_, color::BrightWhite);
    return;
  }
  s_.SetForeground(color::BrightWhite);
  s_.Locate(FieldRow(field), 2);
  s_.Print(field == TitleField ? "Title: " : "Data:  ");
  SetNormalColors(p_, s_);
  text_ = field == TitleField ? workingTitle_ : workingData_;
  if (text_.empty()) text_ = " ";
  pos_ = 1;
  DrawCursor(true);
}

void Editor::MoveToField(int field) {
  LeaveField();
  EnterField(field);
}

void Editor::CursorRight() {
  if (field_ == TitleField && pos_ == MaxTitleLength) {
    Beep();
    return;
  }
  if (pos_ == Length()) {
    if (pos_ >= Limit()) {  // the data field at 254
      Beep();
      return;
    }
    text_.push_back(' ');
  }
  MoveCursor(pos_ + 1);
}

void Editor::DeleteCharacter() {
  if (Length() == 1) {
    Beep();
    return;
  }
  const int before = Length();
  text_.erase(static_cast<size_t>(pos_ - 1), 1);
  if (pos_ > Length()) pos_ = Length();  // it stood on the last character
  RedrawField(before);
}

// Types a character at the cursor; false when the field is full, which the caller answers with
// a beep (in overwrite mode the last position has taken the character then).
bool Editor::TypeCharacter(char c) {
  if (field_ == TitleField) c = UpperCaseLetter(c);
  if (insert_) {
    if (Length() >= Limit()) return false;
    const int before = Length();
    text_.insert(static_cast<size_t>(pos_ - 1), 1, c);
    ++pos_;
    RedrawField(before);
    return true;
  }
  text_[static_cast<size_t>(pos_ - 1)] = c;
  DrawCursor(false);
  if (pos_ == Length()) {
    if (pos_ >= Limit()) {
      DrawCursor(true);  // back onto the last position
      return false;
    }
    text_.push_back(' ');
  }
  ++pos_;
  DrawCursor(true);
  return true;
}

void Editor::Paste(std::string_view text) {
  if (field_ == ChoiceLine) return;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code > 126) continue;  // characters that typing ignores here
    if (!TypeCharacter(c)) {
      Beep();  // one beep: the rest of the paste is not typed
      return;
    }
  }
}

void Editor::SwitchMode() {
  insert_ = !insert_;
  s_.SetForeground(color::BrightWhite);
  s_.Locate(25, 69);
  s_.Print(insert_ ? "Insert   " : "Overwrite");
  SetNormalColors(p_, s_);
}

void Editor::SwitchChoice() {
  DrawChoice(choice_, color::Normal);
  choice_ = choice_ == EditChoice::SaveChanges ? EditChoice::DeleteRecord : EditChoice::SaveChanges;
  DrawChoice(choice_, color::BrightWhite);
}

std::optional<EditedRecord> Editor::Key(const std::string& key, const DataLineCheck& saveCheck) {
  const int code = KeyCode(key);
  const int scanCode = ScanCode(key);
  if (code == KeyEsc) return EditedRecord{true, choice_, workingTitle_, workingData_};
  if (code == KeyReturn && field_ == ChoiceLine) {
    if (choice_ == EditChoice::SaveChanges && saveCheck && !saveCheck(workingData_)) {
      MoveToField(DataField);  // as with Up arrow; the report stays
      return std::nullopt;
    }
    return EditedRecord{false, choice_, workingTitle_, workingData_};
  }
  if (code == KeyReturn || scanCode == scan::Down) {
    MoveToField(field_ % 3 + 1);
    return std::nullopt;
  }
  if (scanCode == scan::Up) {
    MoveToField((field_ + 1) % 3 + 1);
    return std::nullopt;
  }
  if (scanCode == scan::Ins) {
    SwitchMode();
    return std::nullopt;
  }
  if (field_ == ChoiceLine) {
    if (scanCode == scan::Left || scanCode == scan::Right) SwitchChoice();
    return std::nullopt;  // every other key does nothing here
  }
  switch (scanCode) {
    case scan::Left:
      if (pos_ == 1) {
        Beep();
      } else {
        MoveCursor(pos_ - 1);
      }
      break;
    case scan::Right:
      CursorRight();
      break;
    case scan::Home:
      MoveCursor(1);
      break;
    case scan::End:
      MoveCursor(Length());
      break;
    case scan::Del:
      DeleteCharacter();
      break;
    case -1:
      if (key.size() == 1 && code >= 32 && code <= 126 && !TypeCharacter(key[0])) Beep();
      break;  // backspace, tab and the other characters do nothing
    default:
      break;  // other extended keys do nothing
  }
  return std::nullopt;
}

}  // namespace

EditedRecord RecordEditor(Program& program, Platform& io, std::string_view title,
                          std::string_view data, const DataLineCheck& saveCheck) {
  Editor editor(program, io, title, data);
  editor.Open();
  for (;;) {
    const KeyOrPaste next = WaitKeyOrPaste(program, io);
    if (next.paste) {
      editor.Paste(next.text);
    } else if (auto done = editor.Key(next.text, saveCheck)) {
      return *std::move(done);
    }
  }
}

}  // namespace kdl
