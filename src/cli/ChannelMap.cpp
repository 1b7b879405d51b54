/*
 * Turns map lines and --map options into two tables from XMLTV id to channel, and answers lookups
 * from them. AddFile cuts the input into lines for AddLine, which splits each into words; both
 * AddLine and AddOption check the channel through ChannelFromText and keep the first entry for an
 * id. Resolve asks Find first and falls back on the id and display names. Lookups see only what
 * has been added so far, so the file and options must be added before them.
 */
#include "cli/ChannelMap.h"

#include "cli/CommandLine.h"
#include "platform/pure/Cp437.h"
#include "records/TitleKey.h"

namespace kdl::cli {
namespace {

// A carriage return counts as blank, so lines ending in CR LF leave nothing extra on the last
// word.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The words are views into the line and last only as long as its bytes do.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Trailing blanks bring the scan to the end with i equal to start; the test keeps that from
    // adding an empty word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A word of the map as a message shows it: control bytes (a NUL would end the message, an
// escape would reach the terminal) as \xNN.
std::string Quoted(std::string_view word) {
  std::string out;
  for (char c : word) {
    // Unsigned, so that bytes from 0x80 up are not taken for control codes where char is signed.
    // Escape, 0x1B, gives the digits 1 and B.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Shown(const std::string& channel) {
  return channel.empty() ? "no channel" : "'" + Cp437ToUtf8(channel) + "'";
}

// Code page 437's 10, shown as U+25D9, is the line feed that ends a line of a title file.
constexpr unsigned char LineFeedCode = 10;
constexpr std::string_view LineFeedGlyph = "\xe2\x97\x99";

std::string NotAChannel(std::string_view wanted) {
  return "'" + Quoted(wanted) + "' is not a KDL channel: " +
         (wanted.find(LineFeedGlyph) != std::string_view::npos
              ? "code 10 of code page 437 (\xe2\x97\x99) ends a line of CURRFIL"
              : "at most 2 characters of code page 437");
}

}  // namespace

std::optional<std::string> ChannelFromText(std::string_view text, bool allowEmpty) {
  const std::u32string chars = DecodeUtf8(text);
  // The limit counts decoded characters, not bytes: two accented letters take four bytes of UTF-8
  // and still pass.
  if (chars.size() > 2 || (chars.empty() && !allowEmpty)) return std::nullopt;
  std::string channel;
  for (char32_t c : chars) {
    if (c <= U' ' || c == 0x7F || c == 0xA0 || c == 0xFFFD) return std::nullopt;
    std::optional<unsigned char> code = UnicodeToCp437(c);
    if (!code || *code == LineFeedCode) return std::nullopt;
    channel.push_back(static_cast<char>(*code));
  }
  return channel;
}

void ChannelMap::AddFile(InputFile& file) {
  std::string line;
  long lineNumber = 1;
  bool first = true;
  char piece[65536];
  for (;;) {
    const size_t n = file.Read(piece, sizeof piece);
    std::string_view rest(piece, n);
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      line.append(rest.substr(0, end));
      // Tested on every piece, before a line feed is found, so a file without line feeds cannot
      // fill memory.
      if (line.size() > MaxMapLine) {
        throw ChannelMapError(file.Name() + ":" + std::to_string(lineNumber) +
                              ": the line is longer than " + std::to_string(MaxMapLine) + " bytes");
      }
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
      if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      first = false;
      AddLine(line, file.Name() + ":" + std::to_string(lineNumber));
      line.clear();
      ++lineNumber;
    }
    if (n == 0) break;
  }
  // A file whose only line lacks a line feed never reaches the removal in the loop.
  if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  if (!line.empty()) AddLine(line, file.Name() + ":" + std::to_string(lineNumber));
}

void ChannelMap::AddLine(std::string_view line, const std::string& where) {
  // A '#' inside a word cuts it too: "a#b 5" leaves the id "a" with no channel.
  line = line.substr(0, line.find('#'));
  const std::vector<std::string_view> words = Words(line);
  if (words.empty()) return;
  if (words.size() > 2) {
    throw ChannelMapError(where +
                          ": a line holds an XMLTV channel id and a KDL channel (0 to 2 "
                          "characters), nothing more");
  }
  const std::string_view wanted = words.size() == 2 ? words[1] : std::string_view{};
  std::optional<std::string> channel = ChannelFromText(wanted, true);
  if (!channel) {
    throw ChannelMapError(where + ": " + NotAChannel(wanted));
  }
  const std::string id(words[0]);
  // A repeated id keeps its first entry and place; repeating the same channel is accepted.
  auto [at, added] = fromFile_.try_emplace(id, Entry{*channel, where});
  if (!added && at->second.channel != *channel) {
    throw ChannelMapError(where + ": " + Quoted(id) + " is mapped to " + Shown(at->second.channel) +
                          " already (" + at->second.where + "); one id maps to one channel");
  }
}

void ChannelMap::AddOption(std::string_view option) {
  // The first '=' divides, so an id given here cannot contain one, while "ID=" maps ID to no
  // channel.
  const size_t equals = option.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    throw UsageError("--map wants XMLTV-ID=CH, not '" + std::string(option) + "'");
  }
  const std::string id(option.substr(0, equals));
  const std::string_view wanted = option.substr(equals + 1);
  std::optional<std::string> channel = ChannelFromText(wanted, true);
  if (!channel) {
    throw UsageError("--map " + std::string(option) + ": " + NotAChannel(wanted));
  }
  auto [at, added] = fromOptions_.try_emplace(id, Entry{*channel, "--map"});
  if (!added && at->second.channel != *channel) {
    throw UsageError("--map gives " + id + " two channels, " + Shown(at->second.channel) + " and " +
                     Shown(*channel));
  }
}

std::optional<std::string> ChannelMap::Find(const std::string& id) const {
  if (auto at = fromOptions_.find(id); at != fromOptions_.end()) return at->second.channel;
  if (auto at = fromFile_.find(id); at != fromFile_.end()) return at->second.channel;
  return std::nullopt;
}

std::optional<std::string> ChannelMap::Resolve(const std::string& id,
                                               const std::vector<std::string>& names) const {
  // An id mapped to no channel yields an empty string, not nullopt, so it returns here and the
  // automatic choice is not tried.
  if (std::optional<std::string> mapped = Find(id)) return mapped;
  if (std::optional<std::string> own = ChannelFromText(id, false)) return own;
  for (const std::string& name : names) {
    if (std::optional<std::string> own = ChannelFromText(name, false)) return own;
  }
  return std::nullopt;
}

}  // namespace kdl::cli
