// The LocatedRecord: what Locate title leaves behind when the user keeps a found record, and
// what Change title or data and Delete title hand to RebuildFromWorkFile.
//   - the active file is open for reading on LocatedActiveChannel, just after the found record;
//   - WFL is open for writing (OpenMode::Write) on LocatedWorkChannel and holds, in file order,
//     every record before the found one;
//   - the found record is in Program::locatedTitle and Program::locatedData (cut to 72 and 254);
//   - Program::titleLocated is true.
#pragma once

namespace kdl {

inline constexpr int LocatedActiveChannel = 1;
inline constexpr int LocatedWorkChannel = 2;

}  // namespace kdl
