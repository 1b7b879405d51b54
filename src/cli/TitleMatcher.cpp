/*
 * Finds the stored title that a programme's titles stand for. The constructor fills four maps,
 * exact and loose keys for the library and for the wanted titles; Match answers from a cache and
 * calls Lookup for titles it has not met. The library goes before the wanted titles, and within
 * each an exact key before a loose one.
 */
#include "cli/TitleMatcher.h"

#include "base/Tables.h"
#include "cli/CommandLine.h"
#include "platform/pure/Cp437.h"
#include "records/TitleKey.h"

namespace kdl::cli {
namespace {

// The cache of answers is emptied when its keys and answers reach this many bytes.
constexpr size_t CacheBytes = 4 << 20;
constexpr size_t CacheEntryBytes = 96;  // what an entry costs beside its texts

std::u32string FromCp437(std::string_view text) {
  std::u32string out;
  // Without the cast, a char above 127 could be negative and index before the table.
  for (char c : text) out += Cp437ToUnicode[static_cast<unsigned char>(c)];
  return out;
}

bool IsWhiteSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f';
}

}  // namespace

bool TitleFileHolds(char32_t c) {
  const std::optional<unsigned char> code = UnicodeToCp437(c);
  return code && *code >= 32 && *code != 127;
}

std::string WantedTitle(std::string_view utf8) {
  std::u32string text = DecodeUtf8(utf8);
  while (!text.empty() && IsWhiteSpace(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && IsWhiteSpace(text[start])) ++start;
  text.erase(0, start);
  if (text.empty()) throw UsageError("--title wants a title, not an empty text");
  // The length is counted in characters after trimming. Each character becomes one byte below, so
  // the result fits the title line too.
  if (text.size() > static_cast<size_t>(MaxTitleLength)) {
    throw UsageError("--title '" + std::string(utf8) + "' is longer than the " +
                     std::to_string(MaxTitleLength) + " characters a title may have");
  }
  std::string out;
  for (char32_t c : text) {
    if (IsWhiteSpace(c)) c = U' ';
    // Only a to z are raised; an accented small letter stays as it is.
    if (c >= U'a' && c <= U'z') c -= 32;
    out += TitleFileHolds(c) ? static_cast<char>(*UnicodeToCp437(c)) : '?';
  }
  return out;
}

TitleMatcher::TitleMatcher(const std::vector<TitleRecord>& library,
                           const std::vector<std::string>& wanted) {
  for (const TitleRecord& r : library) {
    const std::u32string title = FromCp437(r.title);
    // try_emplace keeps the first entry, so of two library titles with the same key the earlier
    // record's spelling is the answer.
    exactLibrary_.try_emplace(ExactTitleKey(title), r.title);
    looseLibrary_.try_emplace(LooseTitleKey(title, TitleFileHolds), r.title);
  }
  for (const std::string& t : wanted) {
    const std::u32string title = DecodeUtf8(t);
    const std::string stored = WantedTitle(t);
    // The key comes from the title as typed, not from the stored form, so a character that became
    // '?' there can still be matched.
    exactWanted_.try_emplace(ExactTitleKey(title), stored);
    looseWanted_.try_emplace(LooseTitleKey(title, TitleFileHolds), stored);
  }
  // An empty key meets nothing.
  for (auto* keys : {&exactLibrary_, &looseLibrary_, &exactWanted_, &looseWanted_}) {
    // Otherwise a title whose key came out empty would match every programme whose key is empty
    // too.
    keys->erase(std::u32string());
  }
}

// The reference points into the cache, which a later call may empty, so use or copy the answer
// before calling again.
const std::optional<std::string>& TitleMatcher::Match(const std::vector<std::string>& titles) {
  std::string key;
  // The zero after each title keeps the lists "AB", "C" and "A", "BC" apart.
  for (const std::string& t : titles) key += t, key += '\0';
  // Emptied before the new entry goes in, so the answer returned below survives. With 40 bytes of
  // text an entry counts 136, which makes room for about 30,800 entries.
  if (cacheBytes_ > CacheBytes) {
    cache_.clear();
    cacheBytes_ = 0;
  }
  auto [at, added] = cache_.try_emplace(std::move(key));
  if (added) {
    // An answer of no match is kept as well, so repeated misses cost no new search.
    at->second = Lookup(titles);
    cacheBytes_ += at->first.size() + (at->second ? at->second->size() : 0) + CacheEntryBytes;
  }
  return at->second;
}

std::optional<std::string> TitleMatcher::Lookup(const std::vector<std::string>& titles) const {
  std::vector<std::u32string> exact;
  for (const std::string& t : titles) {
    exact.push_back(ExactTitleKey(DecodeUtf8(t)));
    // All titles are tried exactly before any is tried loosely, so a second title's exact match
    // beats the first title's loose one.
    if (auto at = exactLibrary_.find(exact.back()); at != exactLibrary_.end()) return at->second;
  }
  if (exactLibrary_.empty() && exactWanted_.empty()) return std::nullopt;
  std::vector<std::u32string> loose;
  for (const std::u32string& key : exact) {
    // The constructor makes loose keys from the title itself, this line from its exact key.
    // Matching relies on LooseTitleKey giving the same result for both.
    loose.push_back(LooseTitleKey(key, TitleFileHolds));
    if (auto at = looseLibrary_.find(loose.back()); at != looseLibrary_.end()) return at->second;
  }
  for (const std::u32string& key : exact) {
    if (auto at = exactWanted_.find(key); at != exactWanted_.end()) return at->second;
  }
  for (const std::u32string& key : loose) {
    if (auto at = looseWanted_.find(key); at != looseWanted_.end()) return at->second;
  }
  return std::nullopt;
}

}  // namespace kdl::cli
