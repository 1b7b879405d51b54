// The full-screen editor of the located record: a title field, a data field and a choice line
// (SAVE CHANGES or DELETE RECORD), with a reversed character cursor, overwrite and insert modes.
// It only draws and reads keys; what is done with the result is up to the caller.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// The cursor stops of the editor.
enum EditField : int { TitleField = 1, DataField = 2, ChoiceLine = 3 };

enum class EditChoice { SaveChanges, DeleteRecord };

struct EditedRecord {
  bool abandoned = false;  // ESC: nothing is to be written
  EditChoice choice = EditChoice::SaveChanges;
  std::string title;  // the working copies, without outer blanks
  std::string data;
};

// Checks the working data line before SAVE CHANGES; false keeps the editor open in the data
// field. The check may write its report on rows 16 to 21 and mark the data display.
using DataLineCheck = std::function<bool(std::string_view data)>;

// Draws the editor screen (header "CHANGING") for the given title (at most 72 characters) and
// data line (at most 254) and runs its keys until ESC, or RETURN on the choice line with a choice
// that may be carried out. An empty check lets every data line be saved.
EditedRecord RecordEditor(Program& program, Platform& io, std::string_view title,
                          std::string_view data, const DataLineCheck& saveCheck);

}  // namespace kdl
