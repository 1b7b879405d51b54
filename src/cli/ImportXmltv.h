// KDL import-xmltv: the showings of the programmes the user wants, from an XMLTV listing, added
// to CURRFIL. The programmes wanted are those whose title is a LIBFIL title (by the title keys)
// or matches a --title; their times are turned into the user's local time and into showtime
// tokens of the month; their channels into KDL channels through the channel map. CURRFIL is
// replaced in one step under the one-writer lock, only when the whole listing was read.
#pragma once

#include <span>

#include "cli/CommandLine.h"
#include "platform/files/FileSystem.h"

namespace kdl::cli {

// Its row of the subcommand table.
extern const Subcommand ImportXmltvSubcommand;

int ImportXmltvMain(std::span<char*> args, const Subcommand& self, Streams& io);
// The same over a chosen file system under the title files (a test's, which fails on demand).
int ImportXmltvOn(FileSystem& files, std::span<char*> args, const Subcommand& self, Streams& io);

inline constexpr std::string_view ImportXmltvHelp =
    "Reads an XMLTV listing (FILE, or - for standard input; a .gz file is read as it\n"
    "is) and adds to CURRFIL, in the current directory, the showings of the\n"
    "programmes whose title is a LIBFIL title (case, blanks, accents, \"&\"/\"and\", a\n"
    "leading \"The\" and a year in brackets aside), plus those matching --title. A\n"
    "report goes to standard output: \"Already present\" counts the showings CURRFIL\n"
    "had (or an earlier instant gave: the repeated hour when the clocks go back),\n"
    "\"Duplicates in the listing\" the copies of a programme that the listing gives\n"
    "more than once (each showing is added once). The report is written before\n"
    "CURRFIL is; its last line says \"CURRFIL written.\" or what was not written.\n"
    "\n"
    "The file WANTED, when there is one, holds rules that choose which showings of a\n"
    "title are taken, one a line: TITLE [channel=CH[,CH...]] [days=DAY[-DAY][,...]]\n"
    "[from=HH:MM] [to=HH:MM] [first=N] [new]. A rule may name a title that LIBFIL\n"
    "lacks, or end in * for every title that starts so; see man kdl.\n"
    "\n"
    "  --title=TEXT        also import the programmes of this title, stored under\n"
    "                      TEXT upper-cased (repeatable)\n"
    "  --new-only          leave out programmes marked as shown before\n"
    "  --month=YYYY-MM     the month whose 1st is date 01 (default: CURRFIL's month,\n"
    "                      in MONTH, while it has not ended, else the current\n"
    "                      month); CURRFIL is first rolled on to a later month than\n"
    "                      MONTH's (as KDL roll does), and an earlier one is refused\n"
    "  --tz=ZONE           the time zone of the showtimes: a zone such as\n"
    "                      Europe/Berlin, a zone file's path or a POSIX rule\n"
    "                      (default: TZ, or the system's zone)\n"
    "  --map=XMLTV-ID=CH   the KDL channel (0 to 2 characters) of a listing channel\n"
    "                      (repeatable)\n"
    "  --map-file=FILE     the channel map to read instead of CHANNELS (lines\n"
    "                      \"XMLTV-ID CH\")\n"
    "  --list-channels     list the listing's channels with their mapping; write\n"
    "                      nothing\n"
    "  --wanted-file=FILE  the rules to read instead of WANTED\n"
    "  --list-rules        list the rules as read, and with a FILE how many\n"
    "                      programmes each takes; write nothing\n"
    "  --dry-run           report what would be added (and rolled); write nothing\n"
    "  --help              show this help and exit\n"
    "\n"
    "Exit status: 0 done, 1 the listing could not be read, or CURRFIL, MONTH or the\n"
    "report not written (nothing written), 2 a wrong command line, a line of WANTED\n"
    "that cannot be read or a --month before MONTH's, 3 CURRFIL would hold more than\n"
    "200 records (nothing written), 4 another KDL works in this directory, or its\n"
    "lock file KDL.LCK cannot be used (nothing written), 5 CURRFIL written but the\n"
    "report's last line could not be.\n";

}  // namespace kdl::cli
