// Which KDL channel (0 to 2 characters of code page 437) an XMLTV channel id stands for.
//
// The map file (CHANNELS beside CURRFIL, or another one) holds lines "XMLTV-ID CH"; a line with
// the id alone maps it to no channel (tokens without a channel); '#' starts a comment; blank
// lines are ignored; the file is UTF-8 (a byte-order mark at its start is passed over), its lines
// at most MaxMapLine bytes. --map XMLTV-ID=CH options go over the file. Several ids
// may share one channel (an HD and an SD copy), but one id may not map to two.
//
// Without a mapping, a channel whose id, or else one of whose display names, is 1 or 2
// non-blank characters of code page 437 maps to that.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/InputFile.h"

namespace kdl::cli {

inline constexpr size_t MaxMapLine = 4096;

// A wrong line of a map file: what() is "FILE:LINE: what is wrong".
struct ChannelMapError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ChannelMap {
 public:
  // Adds the lines of a map file, read a piece at a time; throws ChannelMapError, or
  // InputFailure when the file cannot be read.
  void AddFile(InputFile& file);
  // Adds "XMLTV-ID=CH" from the command line; throws UsageError.
  void AddOption(std::string_view option);

  // The channel of an id that the map names, in code page 437.
  std::optional<std::string> Find(const std::string& id) const;
  // The map's channel, or else the automatic one; nullopt when the channel is left out.
  std::optional<std::string> Resolve(const std::string& id,
                                     const std::vector<std::string>& displayNames) const;

 private:
  void AddLine(std::string_view line, const std::string& where);

  struct Entry {
    std::string channel;
    std::string where;  // "FILE:LINE" or "--map"
  };
  std::map<std::string, Entry, std::less<>> fromFile_;
  std::map<std::string, Entry, std::less<>> fromOptions_;
};

// 0 to 2 non-blank characters (UTF-8) as a code page 437 channel; nullopt when they are not,
// and for code 10 (U+25D9), which is the line feed of the title files.
std::optional<std::string> ChannelFromText(std::string_view text, bool allowEmpty);

}  // namespace kdl::cli
