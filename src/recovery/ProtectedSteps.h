// The one table that says what becomes of a failure at each step: a disk prompt naming a file,
// the printer prompt, the library prompt, or the end of the program. It is looked up by the
// step's LocationCode alone, never by the kind of failure.
#pragma once

#include <array>
#include <string_view>

#include "base/Program.h"
#include "recovery/LocationCode.h"

namespace kdl {

enum class StepKind {
  DiskStep,     // DiskProblemPrompt: Return retries, Esc goes to the menu
  PrinterStep,  // PrinterProblemPrompt: Return retries, Esc goes to the menu
  LibraryStep,  // LibraryProblemPrompt: R retries, C goes on without the library, M the menu
  Unprotected,  // FallbackStop: the program ends
};

// The file a disk prompt names.
enum class NamedFile {
  NoFile,
  ActiveFile,   // the active file's name, from TitleFileNames and ActiveFileIndex
  CurrentFile,  // CURRFIL
  LibraryFile,  // LIBFIL
  WorkFile,     // WFL
};

struct ProtectedStep {
  LocationCode code;
  StepKind kind;
  NamedFile file;
};

namespace steps_table {
using Step = ProtectedStep;
using enum LocationCode;
using enum StepKind;
using enum NamedFile;
// Sorted by code, each code once.
inline constexpr std::array Table{
    Step{RebuildReadActive, DiskStep, ActiveFile},
    Step{RebuildWriteWork, DiskStep, WorkFile},
    Step{RebuildFinishWork, DiskStep, WorkFile},
    Step{RebuildOpenWorkAndActive, DiskStep, WorkFile},
    Step{RebuildReadWork, DiskStep, WorkFile},
    Step{RebuildWriteActive, DiskStep, ActiveFile},
    Step{RebuildReplaceActive, DiskStep, ActiveFile},

    Step{AddCountCurrentTitles, DiskStep, CurrentFile},
    Step{AddOpenActive, Unprotected, NoFile},
    Step{AddWriteRecord, DiskStep, ActiveFile},

    Step{ShowtimeWriteRecord, Unprotected, NoFile},

    Step{ClearEmptyFile, DiskStep, ActiveFile},

    Step{LocateOpenFiles, DiskStep, ActiveFile},
    Step{LocateReadRecord, DiskStep, ActiveFile},
    Step{LocateCopyRecord, DiskStep, WorkFile},
    Step{LocateCopyShownRecord, Unprotected, NoFile},

    Step{ChangeWriteRecord, DiskStep, WorkFile},

    Step{AlphabetizeCreateWork, DiskStep, WorkFile},
    Step{AlphabetizeOpenCount, DiskStep, ActiveFile},
    Step{AlphabetizeReadCount, DiskStep, ActiveFile},
    Step{AlphabetizeOpenPass, DiskStep, ActiveFile},
    Step{AlphabetizeReadPass, DiskStep, ActiveFile},
    Step{AlphabetizeOpenCurrent, DiskStep, CurrentFile},
    Step{AlphabetizeWriteCurrent, DiskStep, CurrentFile},
    Step{AlphabetizeAppendGroup, DiskStep, WorkFile},
    Step{AlphabetizeOpenFinal, DiskStep, WorkFile},
    Step{AlphabetizeReadFinal, DiskStep, WorkFile},
    Step{AlphabetizeWriteFinal, DiskStep, ActiveFile},
    Step{AlphabetizeReplaceFinal, DiskStep, ActiveFile},

    Step{ListOpenActive, DiskStep, ActiveFile},
    Step{ListReadRecord, DiskStep, ActiveFile},
    Step{ListHeadingEnd, PrinterStep, NoFile},
    Step{PrintHeadingEnd, PrinterStep, NoFile},
    Step{PrintRecord, PrinterStep, NoFile},
    // The printer writes its blocks in whichever printing step fills one and in the job's last
    // step, so these two meet a full disk as well: the prompt, not the end of the program.
    Step{PrintFifthPiece, PrinterStep, NoFile},
    Step{PrintLastLineEnd, PrinterStep, NoFile},

    Step{ScheduleOpenCurrent, DiskStep, CurrentFile},
    Step{ScheduleReadCurrent, DiskStep, CurrentFile},
    Step{ScheduleOpenLibrary, LibraryStep, NoFile},
    Step{ScheduleReadLibrary, DiskStep, LibraryFile},

    Step{ScheduleDateGap, PrinterStep, NoFile},
    Step{ScheduleDateHeading, PrinterStep, NoFile},
    Step{ScheduleShowing12, PrinterStep, NoFile},
    Step{ScheduleShowing24, PrinterStep, NoFile},
    Step{ScheduleNewPage, PrinterStep, NoFile},
    Step{ScheduleTitleBlock, PrinterStep, NoFile},
    Step{ScheduleColumns12, PrinterStep, NoFile},
    Step{ScheduleColumns24, PrinterStep, NoFile},

    Step{SummaryHeadings, PrinterStep, NoFile},
    Step{SummaryRows, PrinterStep, NoFile},
    Step{SummaryNote, PrinterStep, NoFile},

    Step{LibraryTextPiece, PrinterStep, NoFile},
    Step{LibraryTextLastPiece, PrinterStep, NoFile},
    Step{LibraryTextShort, PrinterStep, NoFile},
};
}  // namespace steps_table

inline constexpr auto& ProtectedSteps = steps_table::Table;

// The table's line for a code; a code it does not hold is unprotected.
ProtectedStep StepOf(LocationCode code);

// The name a disk prompt shows for the file.
std::string_view NamedFileName(const Program& program, NamedFile file);

}  // namespace kdl
