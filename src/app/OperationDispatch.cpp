#include "app/OperationDispatch.h"

#include "listing/ListMonitor.h"
#include "listing/PrintPrinter.h"
#include "listing/SelectRange.h"
#include "maintenance/AddNewTitle.h"
#include "maintenance/Alphabetize.h"
#include "maintenance/ChangeTitle.h"
#include "maintenance/ClearFile.h"
#include "maintenance/DeleteTitle.h"
#include "maintenance/LocateTitle.h"
#include "schedule/GenerateSchedule.h"

namespace kdl {

// One line per operation, in menu order.
const std::array<Operation, 17> OperationDispatch{
    nullptr,           // 0
    nullptr,           // 1 Use CURRENT TITLES file (menu bar)
    nullptr,           // 2 Use LIBRARY file (menu bar)
    GenerateSchedule,  // 3 Generate TV schedule
    nullptr,           // 4 Quit and return to DOS (menu bar)
    LocateTitle,       // 5 Locate title
    ChangeTitle,       // 6 Change title or data
    DeleteTitle,       // 7 Delete title
    nullptr,           // 8
    AddNewTitle,       // 9 Add new title
    AlphabetizeFile,   // 10 Alphabetize file
    ClearFile,         // 11 Clear file, start anew
    nullptr,           // 12
    SelectRange,       // 13 Select range of titles
    ListMonitor,       // 14 List (monitor)
    PrintPrinter,      // 15 Print (printer)
    nullptr,           // 16
};

}  // namespace kdl
