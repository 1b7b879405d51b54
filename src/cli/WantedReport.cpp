/*
 * Turns the parsed rules and the title counts into text for the user. ListWantedRules walks the
 * rules in file order and joins each with its target from WantedTitles and, when given, its count
 * from the filter. MostShownHint ranks the titles through MostShownTitles and words its advice by
 * whether the busiest one overflows a single record. Stored titles are in code page 437 and are
 * converted to UTF-8 on the way out.
 */
#include "cli/WantedReport.h"

#include "base/Tables.h"
#include "cli/WantedFilter.h"
#include "platform/files/InputFile.h"
#include "platform/pure/Cp437.h"

namespace kdl::cli {

void ListWantedRules(std::ostream& out, const std::optional<std::string>& given,
                     const WantedTitles& wanted, const std::vector<long>* takes) {
  const std::string file = WantedFileName(given);
  // A file that was named counts as read without a look at the disk; only the default one may be
  // absent, which changes the closing line.
  const bool fileRead = given || FileExists(file);
  const std::vector<WantedRule>& rules = wanted.Rules();
  for (size_t i = 0; i < rules.size(); ++i) {
    const WantedRule& r = rules[i];
    std::string key;
    for (char32_t c : r.looseKey) AppendUtf8(key, c);
    out << file << ':' << r.line << ": " << (r.prefix ? "titles whose key starts with" : "key")
        << " \"" << key << '"';
    if (r.prefix) {
      out << ", each stored under its own title";
    } else {
      const WantedTitles::Target& target = wanted.TargetOf(i);
      out << ", stored as " << Cp437ToUtf8(target.stored)
          << (target.own ? " (a title of its own, not in LIBFIL)" : "");
    }
    if (takes) {
      // takes must hold one count per rule, in the same order as Rules().
      const long n = (*takes)[i];
      out << "; takes " << n << (n == 1 ? " programme" : " programmes");
    }
    out << "\n    " << DescribeOptions(r) << '\n';
  }
  if (rules.empty()) {
    out << (fileRead ? file + " holds no rules" : "There is no " + file + " file")
        << ": every showing of the LIBFIL titles is taken.\n";
  } else {
    out << rules.size() << (rules.size() == 1 ? " rule" : " rules")
        << "; every showing of a title that no rule names is taken.\n";
  }
}

std::string MostShownHint(const std::vector<TitleRecord>& records) {
  const std::vector<std::pair<std::string, int>> most = MostShownTitles(records, 5);
  if (most.empty()) return "";
  std::string out = most.size() == 1 ? "the title with the most showings is "
                                     : "the titles with the most showings are ";
  for (size_t i = 0; i < most.size(); ++i) {
    if (i) out += i + 1 == most.size() ? " and " : ", ";
    out += "\"" + Cp437ToUtf8(most[i].first) + "\" (" + std::to_string(most[i].second) + ")";
  }
  // A busiest title that already fits one record gains nothing from a ready-made line, so only the
  // general advice is given.
  if (most[0].second <= MaxShowtimesPerTitle) {
    return out + "; first=N in WANTED keeps a title to its earliest N showings (" +
           std::to_string(MaxShowtimesPerTitle) + " fill a record)";
  }
  std::string quoted;
  // Quotes and backslashes are escaped because the reader of WANTED takes a backslash inside
  // quotes as making the next character plain.
  for (char c : Cp437ToUtf8(most[0].first)) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return out + "; first=N in WANTED keeps a title to its earliest N showings: the line \"" +
         quoted + "\" first=" + std::to_string(MaxShowtimesPerTitle) + " keeps it to one record";
}

}  // namespace kdl::cli
