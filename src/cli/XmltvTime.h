// XMLTV times.
//
// An XMLTV time is YYYYMMDDhhmm or YYYYMMDDhhmmss (second 60 for a leap second), then (after
// blanks or none) an offset +hhmm or -hhmm, or Z, or one of the common zone names (UTC, GMT,
// BST, CET, CEST, EST, EDT, CST, CDT, MST, MDT, PST, PDT), in any case; without either it is UTC.
// The seconds are dropped: the instant is that of the minute's start.
#pragma once

#include <optional>
#include <string_view>

namespace kdl::cli {

// The instant (seconds since 1970-01-01 00:00 UTC) of an XMLTV time; nullopt for anything else,
// an unknown zone name included.
std::optional<long long> ParseXmltvTime(std::string_view text);

}  // namespace kdl::cli
