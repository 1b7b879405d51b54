/*
 * Gathers a listing's channels under stable indexes while the listing is read, and maps them to
 * KDL channels at the end. Elements and programmes share one lookup, so either may introduce an id
 * first. Resolve answers in the same index order, so a caller can keep just the index Programme
 * gave it.
 */
#include "cli/ListingChannels.h"

#include <cstdio>

#include "platform/pure/Cp437.h"
#include "records/TitleKey.h"

namespace kdl::cli {

size_t ListingChannels::Find(const std::string& id) {
  auto [at, added] = index_.try_emplace(id, entries_.size());
  // The index taken before the push is the new entry's place; entries are not removed or
  // reordered, so it stays valid.
  if (added) entries_.push_back({id, {}, 0});
  return at->second;
}

void ListingChannels::Channel(const XmltvChannel& c) {
  Entry& e = entries_[Find(c.id)];
  notKept_ += c.notKept;
  for (const std::string& name : c.displayNames) {
    if (e.names.size() >= MaxKeptTexts) {
      ++notKept_;
    } else {
      e.names.push_back(name);
    }
  }
}

size_t ListingChannels::Programme(const std::string& id) {
  const size_t at = Find(id);
  ++entries_[at].programmes;
  return at;
}

std::vector<std::optional<std::string>> ListingChannels::Resolve(const ChannelMap& map) const {
  std::vector<std::optional<std::string>> channels;
  channels.reserve(entries_.size());
  for (const Entry& e : entries_) {
    // A left-out channel still takes a slot, or later indexes would shift.
    channels.push_back(e.id.empty() ? std::nullopt : map.Resolve(e.id, e.names));
  }
  return channels;
}

std::string ShownText(std::string_view utf8, size_t most) {
  std::string out;
  size_t count = 0;
  for (char32_t c : DecodeUtf8(utf8)) {
    // Tested before appending: with most 3, "abc" stays whole and "abcd" gives "abc...". An escape
    // counts as one character.
    if (count == most) {
      out += "...";
      break;
    }
    ++count;
    char escaped[8];
    if (c == U'\n') {
      out += "\\n";
    } else if (c == U'\r') {
      out += "\\r";
    } else if (c == U'\t') {
      out += "\\t";
    } else if (c == U'\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
      out += escaped;
    } else if (c >= 0x80 && c <= 0x9F) {
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      out += escaped;
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace kdl::cli
