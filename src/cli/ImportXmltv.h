// KDL import-xmltv: the showings of the programmes the user wants, from an XMLTV listing, added
// to CURRFIL. The programmes wanted are those whose title is a LIBFIL title (by the title keys)
// or matches a --title; their times are turned into the user's local time and into showtime
// tokens of the month; their channels into KDL channels through the channel map. CURRFIL is
// replaced in one step under the one-writer lock, only when the whole listing was read.
#pragma once

#include <span>

#include "cli/CommandLine.h"
#include "platform/FileSystem.h"

namespace kdl::cli {

// Its row of the subcommand table.
extern const Subcommand ImportXmltvSubcommand;

int ImportXmltvMain(std::span<char*> args, const Subcommand& self, Streams& io);
// The same over a chosen file system under the title files (a test's, which fails on demand).
int ImportXmltvOn(FileSystem& files, std::span<char*> args, const Subcommand& self, Streams& io);

inline constexpr std::string_view ImportXmltvHelp =
    "Reads an XMLTV listing (FILE, or - for standard input; a .gz file is read as it is) and\n"
    "adds to CURRFIL, in the current directory, the showings of the programmes whose title is\n"
    "a LIBFIL title (case, blanks, accents, \"&\"/\"and\", a leading \"The\" and a year in "
    "brackets\n"
    "aside), plus those matching --title. A report goes to standard output: \"Already\n"
    "present\" counts the showings CURRFIL had (or an earlier instant gave: the repeated hour\n"
    "when the clocks go back), \"Duplicates in the listing\" the copies of a programme that\n"
    "the listing gives more than once (each showing is added once).\n"
    "\n"
    "  --title=TEXT        also import the programmes of this title (repeatable)\n"
    "  --new-only          leave out programmes marked as shown before\n"
    "  --month=YYYY-MM     the month whose 1st is date 01 (default: the current month)\n"
    "  --tz=ZONE           the time zone of the showtimes (default: TZ, or the system's zone)\n"
    "  --map=XMLTV-ID=CH   the KDL channel (0 to 2 characters) of a listing channel (repeatable)\n"
    "  --map-file=FILE     the channel map to read instead of CHANNELS (lines \"XMLTV-ID CH\")\n"
    "  --list-channels     list the listing's channels with their mapping; write nothing\n"
    "  --dry-run           report what would be added; write nothing\n"
    "  --help              show this help and exit\n"
    "\n"
    "Exit status: 0 done, 1 the listing could not be read or CURRFIL not written (nothing\n"
    "written), 2 a wrong command line, 3 CURRFIL would hold more than 200 records (nothing\n"
    "written), 4 another KDL works in this directory, or its lock file KDL.LCK cannot be\n"
    "used (nothing written).\n";

}  // namespace kdl::cli
