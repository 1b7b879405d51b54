/*
 * Turns the WANTED rules into lookup tables once, then answers for each programme which stored
 * title it belongs to and which rules apply. The constructor sorts each rule into a prefix, a rule
 * of a library title, or a title of its own, and the lookups rely on those tables staying as
 * built. A programme that the import's matcher found is answered by its stored title; the others
 * are tried by exact key, loose key and prefix, and the answer is remembered. The pointers handed
 * out lead into containers that keep their elements in place as they grow.
 */
#include "cli/WantedTitles.h"

#include <algorithm>

#include "base/Tables.h"
#include "cli/CommandFailure.h"
#include "cli/CommandLine.h"
#include "platform/pure/Cp437.h"
#include "records/TitleKey.h"
#include "records/Utf8.h"

namespace kdl::cli {
namespace {

// Listings repeat their titles all the time; the answers are kept until their keys reach this
// many bytes, as the TitleMatcher keeps its own.
constexpr size_t RememberedBytes = 4 << 20;
constexpr size_t EntryBytes = 64;  // what an answer costs beside its key

bool IsWhiteSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f';
}

// A title without white space at either end, cut to the characters a title may have.
std::string CutTitle(std::string_view utf8) {
  // Decoded first, so that the limit counts characters and a cut never splits a UTF-8 sequence.
  std::u32string title = DecodeUtf8(utf8);
  size_t start = 0, end = title.size();
  while (start < end && IsWhiteSpace(title[start])) ++start;
  while (end > start && IsWhiteSpace(title[end - 1])) --end;
  end = std::min(end, start + static_cast<size_t>(MaxTitleLength));
  std::string cut;
  for (size_t i = start; i < end; ++i) AppendUtf8(cut, title[i]);
  return cut;
}

std::u32string FromCp437(std::string_view text) {
  std::u32string out;
  // Where char is signed, a byte from 0x80 up would be a negative index without the cast.
  for (char c : text) out += Cp437ToUnicode[static_cast<unsigned char>(c)];
  return out;
}

void AddRules(std::vector<size_t>& to, const std::vector<size_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
  // Sorted because unique drops only neighbours, and because rules are kept in file order: {2, 5}
  // with {1, 5} gives {1, 2, 5}.
  std::sort(to.begin(), to.end());
  to.erase(std::unique(to.begin(), to.end()), to.end());
}

}  // namespace

std::optional<std::string> StoredAsTitle(std::string_view utf8) {
  const std::string cut = CutTitle(utf8);
  if (cut.empty()) return std::nullopt;
  return WantedTitle(cut);
}

WantedTitles::WantedTitles(std::vector<WantedRule> rules, TitleMatcher& library)
    : rules_(std::move(rules)) {
  std::vector<std::u32string> ownKeys;  // the loose key of each title of its own
  for (size_t i = 0; i < rules_.size(); ++i) {
    const WantedRule& rule = rules_[i];
    if (rule.prefix) {
      prefixes_.push_back(i);
      // Every path of the loop adds one target, so that targets_ has the same indices as rules_.
      targets_.push_back({});
      continue;
    }
    if (const std::optional<std::string>& stored = library.Match({rule.title})) {
      attached_[*stored].push_back(i);
      targets_.push_back({*stored, false});
      continue;
    }
    // The index past the end means that neither key is known yet, and a new title is added below.
    size_t title = own_.size();
    if (auto at = ownExact_.find(rule.exactKey); at != ownExact_.end()) {
      title = at->second;
    } else if (auto loose = ownLoose_.find(rule.looseKey); loose != ownLoose_.end()) {
      title = loose->second;
    }
    if (title == own_.size()) {
      own_.push_back({StoredAsTitle(rule.title).value_or(""), {}});
      ownKeys.push_back(rule.looseKey);
    }
    own_[title].rules.push_back(i);
    // try_emplace leaves a key with the first title that took it, while a new spelling of a known
    // title adds its own keys.
    ownExact_.try_emplace(rule.exactKey, title);
    ownLoose_.try_emplace(rule.looseKey, title);
    targets_.push_back({own_[title].stored, true});
  }
  // Done after the loop, when prefixes_ is complete: a prefix rule also applies to titles named
  // before it in the file.
  for (size_t t = 0; t < own_.size(); ++t) AddRules(own_[t].rules, PrefixRulesOf(ownKeys[t]));
}

std::vector<size_t> WantedTitles::PrefixRulesOf(const std::u32string& looseKey) const {
  std::vector<size_t> found;
  for (size_t p : prefixes_) {
    const std::u32string& prefix = rules_[p].looseKey;
    // A title shorter than the prefix compares unequal, and an empty prefix takes every title.
    if (looseKey.compare(0, prefix.size(), prefix) == 0) found.push_back(p);
  }
  return found;
}

const TitleChoice* WantedTitles::Find(const std::optional<std::string>& matched,
                                      const std::vector<std::string>& titles) {
  if (matched) {
    // The choice is built at the first meeting of a stored title; without rules it stays empty but
    // is still returned, since the title is wanted.
    auto [at, added] = matched_.try_emplace(*matched);
    if (added) {
      at->second.stored = *matched;
      if (auto rules = attached_.find(*matched); rules != attached_.end()) {
        at->second.rules = rules->second;
      }
      if (!prefixes_.empty()) {
        AddRules(at->second.rules,
                 PrefixRulesOf(LooseTitleKey(FromCp437(*matched), TitleFileHolds)));
      }
    }
    return &at->second;
  }
  if (own_.empty() && prefixes_.empty()) return nullptr;
  return FindUnmatched(titles);
}

const TitleChoice* WantedTitles::FindUnmatched(const std::vector<std::string>& titles) {
  // Most programmes have one title: it is the key as it stands, with nothing to build.
  std::string joined;
  if (titles.size() != 1) {
    // The NUL after each title keeps lists apart: "ab", "c" and "a", "bc" would otherwise share a
    // key.
    for (const std::string& t : titles) joined += t, joined += '\0';
  }
  const std::string& key = titles.size() == 1 ? titles[0] : joined;
  if (auto known = unmatched_.find(key); known != unmatched_.end()) return known->second;
  // Clearing loses only pointers, as the choices live in own_ and byPrefix_. With 20-byte keys an
  // entry counts 84 bytes, so this happens after about 49,900 entries.
  if (unmatchedBytes_ > RememberedBytes) {
    unmatched_.clear();
    unmatchedBytes_ = 0;
  }
  // Entered as null beforehand, so that falling through to the end also remembers that the
  // programme is not wanted.
  const auto at = unmatched_.emplace(key, nullptr).first;
  unmatchedBytes_ += key.size() + EntryBytes;

  // All titles are tried by exact key before any by loose key, so an exact match of the second
  // title wins over a loose match of the first.
  std::vector<std::u32string> exact;
  for (const std::string& t : titles) {
    exact.push_back(ExactTitleKey(DecodeUtf8(t)));
    if (auto own = ownExact_.find(exact.back()); own != ownExact_.end()) {
      return at->second = &own_[own->second];
    }
  }
  std::vector<std::u32string> loose;
  for (const std::u32string& e : exact) {
    loose.push_back(LooseTitleKey(e, TitleFileHolds));
    if (auto own = ownLoose_.find(loose.back()); own != ownLoose_.end()) {
      return at->second = &own_[own->second];
    }
  }
  // No return so far means that loose holds one key for each title, at the same index.
  for (size_t i = 0; i < titles.size(); ++i) {
    if (loose[i].empty()) continue;
    std::vector<size_t> rules = PrefixRulesOf(loose[i]);
    if (rules.empty()) continue;
    // One title for each key of the title as stored: a few dozen bytes each, whatever the
    // listing's titles hold.
    const std::string cut = CutTitle(titles[i]);
    // Keyed by the cut title, so long titles that differ only past the cut share one entry.
    const std::u32string stored = LooseTitleKey(DecodeUtf8(cut), TitleFileHolds);
    if (stored.empty()) continue;
    auto known = byPrefix_.find(stored);
    if (known == byPrefix_.end()) {
      // Tested before adding: title number 10,000 is still taken, and the next new one throws.
      if (byPrefix_.size() == MostPrefixTitles) {
        throw CommandFailure(
            ExitTooManyRecords,
            "the prefixes of WANTED take more than " + std::to_string(MostPrefixTitles) +
                " titles of the listing, where CURRFIL holds " + std::to_string(TitleCapacity) +
                " records; nothing was written (a longer prefix takes fewer)");
      }
      known = byPrefix_.emplace(stored, TitleChoice{WantedTitle(cut), std::move(rules)}).first;
    }
    return at->second = &known->second;
  }
  return nullptr;
}

}  // namespace kdl::cli
