// The showings that an import takes from a listing: the programmes that are wanted, their times
// turned into the month's dates in the local zone, their channels mapped once the whole listing
// has been read (ListingChannels), with the counts of what was left out and why.
//
// Memory stays flat whatever the listing holds: a wanted programme costs its showing, the
// channels their entries, and each channel keeps the first few of its bad times only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/ChannelMap.h"
#include "cli/ListingChannels.h"
#include "cli/ShowingMerge.h"
#include "cli/TitleMatcher.h"
#include "cli/WantedFilter.h"
#include "cli/WantedTitles.h"
#include "cli/XmltvReader.h"
#include "platform/time/LocalZone.h"
#include "records/Calendar.h"

namespace kdl::cli {

struct ImportCounts {
  long read = 0, matched = 0, byDate = 0, byChannel = 0, byTime = 0, shownBefore = 0;
  long notKept = 0;  // titles and display names not kept (XmltvReader.h)
};

// A start that is no XMLTV time, as the report shows it.
struct BadTime {
  long line = 0;
  std::string channel;  // the channel id
  std::string start;    // the start attribute, cut to a few dozen bytes
  std::string title;    // the programme's first title, cut likewise
};

// How many bad times the report shows.
inline constexpr size_t BadTimesShown = 5;

class ImportSink : public XmltvSink {
 public:
  ImportSink(TitleMatcher& matcher, WantedTitles& wanted, WantedFilter& filter,
             const LocalZone& zone, YearMonth month, bool newOnly)
      : matcher_(matcher),
        wanted_(wanted),
        filter_(filter),
        zone_(zone),
        month_(month),
        newOnly_(newOnly) {}

  void Channel(const XmltvChannel& c) override { channels_.Channel(c); }
  void Programme(const XmltvProgramme& p) override;

  // Once the whole listing is read: maps the channels, fills `showings` with those that the
  // WANTED rules do not leave out (WantedFilter::Judge), `badTimes` (the first BadTimesShown,
  // in file order) and the counts of those left out by channel, date and time.
  void Finish(const ChannelMap& map);

  ImportCounts counts;
  std::vector<NewShowing> showings;
  std::vector<BadTime> badTimes;

 private:
  struct Pending {
    size_t channel;
    const TitleChoice* title;  // the title to store, with its rules
    char ddhhmm[7];
    long long minute;
    bool shownBefore;
    signed char weekday;  // of the local start, 0 MON ... 6 SUN
  };
  // What each channel had beside its showings, for the counts once its mapping is known.
  struct Left {
    long byDate = 0, byTime = 0;
    std::vector<BadTime> firstBadTimes;
  };

  TitleMatcher& matcher_;
  WantedTitles& wanted_;
  WantedFilter& filter_;
  const LocalZone& zone_;
  YearMonth month_;
  bool newOnly_;
  ListingChannels channels_;
  std::vector<Pending> pending_;
  std::vector<Left> left_;  // by channel index
};

}  // namespace kdl::cli
