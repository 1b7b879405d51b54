// The number of every step that can fail. The numbers are spaced like the line numbers of a
// program listing, grouped by operation, so that "Problem at line 3530" reads as one; each is
// used at one place only. ProtectedSteps.h says what becomes of a failure at each of them.
#pragma once

namespace kdl {

enum class LocationCode : int {
  // Title files: the rebuild through WFL after a change or a deletion.
  RebuildReadActive = 2100,         // read the next record of the active file
  RebuildWriteWork = 2110,          // write a record to WFL
  RebuildFinishWork = 2120,         // the last records reach WFL, which is closed
  RebuildOpenWorkAndActive = 2130,  // open WFL for reading and the active file for writing
  RebuildReadWork = 2140,           // read the next record of WFL
  RebuildWriteActive = 2150,        // write a record to the active file
  RebuildReplaceActive = 2160,      // the rewritten active file takes the old one's place

  // Add new title.
  AddCountCurrentTitles = 3100,  // close all files, open CURRFIL and count its records
  AddOpenActive = 3110,          // open the active file for appending
  AddWriteRecord = 3120,         // append the title line and the data line

  // Showtime entry.
  ShowtimeWriteRecord = 3200,  // the screen writes the full record itself

  // Delete title and clear file.
  ClearEmptyFile = 3400,  // open the active file for writing (emptying it) and close it

  // Locate title.
  LocateOpenFiles = 3500,        // upper-case the term, open the active file and WFL
  LocateReadRecord = 3510,       // read the next record and advance the counter
  LocateCopyRecord = 3520,       // copy a record that does not match to WFL
  LocateCopyShownRecord = 3530,  // copy the shown record to WFL when the search goes on

  // Change title or data.
  ChangeWriteRecord = 3600,  // write the changed record to WFL

  // Alphabetize file.
  AlphabetizeCreateWork = 3700,    // close all files, create an empty WFL
  AlphabetizeOpenCount = 3710,     // open LIBFIL for counting titles by first letter
  AlphabetizeReadCount = 3720,     // read the next LIBFIL record while counting
  AlphabetizeOpenPass = 3730,      // open the active file at the start of a pass
  AlphabetizeReadPass = 3740,      // read the next record during a pass
  AlphabetizeOpenCurrent = 3750,   // close all files and open CURRFIL for writing
  AlphabetizeWriteCurrent = 3760,  // write the sorted records to CURRFIL (and put it in place)
  AlphabetizeAppendGroup = 3770,   // open WFL for appending and append a sorted group
  AlphabetizeOpenFinal = 3780,     // open WFL for reading and LIBFIL for writing
  AlphabetizeReadFinal = 3790,     // read the next record of WFL
  AlphabetizeWriteFinal = 3800,    // write a record to LIBFIL
  AlphabetizeReplaceFinal = 3810,  // the rewritten LIBFIL takes the old one's place

  // Select range, list and print.
  ListOpenActive = 4100,    // clear the screen, close all files, open the active file, heading
  ListReadRecord = 4110,    // read the next record and advance the count on row 25
  ListHeadingEnd = 4120,    // end the screen heading with the date, an empty line, printer heading
  PrintHeadingEnd = 4130,   // end the printer's heading line with the date, an empty line
  PrintRecord = 4140,       // an empty line, a title and the first four pieces of its data
  PrintFifthPiece = 4150,   // the fifth piece of a long data text
  PrintLastLineEnd = 4160,  // the line end after the last printed record

  // Schedule: reading the titles and the library.
  ScheduleOpenCurrent = 5200,  // close all files, open CURRFIL, show "Record "
  ScheduleReadCurrent = 5210,  // read the next CURRFIL record
  ScheduleOpenLibrary = 5220,  // open LIBFIL for reading
  ScheduleReadLibrary = 5230,  // read the next LIBFIL record

  // Schedule output by day and time.
  ScheduleDateGap = 5400,      // the empty line before the heading of a date
  ScheduleDateHeading = 5410,  // the heading of a date
  ScheduleShowing12 = 5420,    // a showing in 12-hour time
  ScheduleShowing24 = 5430,    // a showing in 24-hour time
  ScheduleNewPage = 5440,      // a new printer page and the date heading again
  ScheduleTitleBlock = 5450,   // the schedule's title block
  ScheduleColumns12 = 5460,    // the column headings of the 12-hour form
  ScheduleColumns24 = 5470,    // the column headings of the 24-hour form

  // Channel summaries.
  SummaryHeadings = 5500,  // a new printer page and the summary headings
  SummaryRows = 5510,      // the table rows of up to ten channels
  SummaryNote = 5520,      // the note that only the first ten channels are summarized

  // Library data under a showing.
  LibraryTextPiece = 5600,      // one piece (not the last) of a long library text
  LibraryTextLastPiece = 5610,  // the last piece of a long library text
  LibraryTextShort = 5620,      // a short library text in one line
};

inline constexpr int LineNumber(LocationCode code) {
  return static_cast<int>(code);
}

}  // namespace kdl
