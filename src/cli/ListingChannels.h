// The channels of a listing, as the import and --list-channels both see them: the id of every
// <channel> element and of every programme, in the order in which the file first gives them,
// with the display names of its <channel> elements (those of one id together, the first
// MaxKeptTexts of them) and its number of programmes. They are mapped to KDL channels once the
// whole listing has been read, so a <channel> element anywhere in the file counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/ChannelMap.h"
#include "cli/XmltvReader.h"

namespace kdl::cli {

class ListingChannels {
 public:
  struct Entry {
    std::string id;
    std::vector<std::string> names;
    long programmes = 0;
  };

  void Channel(const XmltvChannel& c);
  // The index of a programme's channel, whose programmes it counts.
  size_t Programme(const std::string& id);

  const std::vector<Entry>& Entries() const { return entries_; }
  // The KDL channel of each entry, by index; nullopt for one that is left out (no mapping, and
  // neither its id nor a display name is a KDL channel; or no id at all).
  std::vector<std::optional<std::string>> Resolve(const ChannelMap& map) const;
  // Display names not kept: too long, or past the MaxKeptTexts-th of a channel.
  long NotKept() const { return notKept_; }

 private:
  size_t Find(const std::string& id);

  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
  long notKept_ = 0;
};

// A text of the listing (UTF-8) as it may be shown on a terminal and read back: control
// characters escaped as \n, \r, \t, \xHH (C0 and DEL) or \u00HH (C1), a backslash doubled; cut
// to `most` characters, "..." marking the cut.
std::string ShownText(std::string_view utf8, size_t most = std::string::npos);

}  // namespace kdl::cli
