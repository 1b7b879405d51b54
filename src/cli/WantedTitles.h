// Which wanted title a programme is, with the WANTED rules that decide on its showings.
//
// The titles wanted are the import's (those of LIBFIL and of --title, which the import's own
// matcher finds) and those that the rules name. A rule's title is looked up as a programme's
// title would be: when it finds a LIBFIL or --title title, the rule is one of that title's and
// the showings are stored under that title; otherwise it names a title of its own, stored under
// the rule's title as --title stores it, and rules whose titles share a key (exact, then loose)
// name one title. A prefix rule is one of the rules of every wanted title whose loose key starts
// with its key, and takes the programmes of other titles that do: those are stored under the
// programme's own title as --title stores it, one title for each loose key (the first spelling
// met), so each spin-off is a title of its own.
//
// A title that no rule names has no rules: every showing of it is wanted, as without WANTED.
//
// Memory stays bounded by the titles wanted: a title that a prefix takes costs its stored title
// and key, a few dozen bytes, and prefixes that take more than MostPrefixTitles titles (which
// CURRFIL could never hold: a title takes a record) stop the import, a guard against a listing
// of endless distinct titles.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/TitleMatcher.h"
#include "cli/WantedRules.h"

namespace kdl::cli {

inline constexpr size_t MostPrefixTitles = 10000;

struct TitleChoice {
  std::string stored;         // the CURRFIL title (code page 437)
  std::vector<size_t> rules;  // indices of its rules, in file order; empty: every showing
};

// A title (UTF-8) as --title stores it (WantedTitle, TitleMatcher.h), cut to the 72 characters
// a title may have: how a title of its own or a programme's title taken by a prefix is stored.
// nullopt for a title of white space alone.
std::optional<std::string> StoredAsTitle(std::string_view utf8);

class WantedTitles {
 public:
  // `library` is the import's matcher of LIBFIL and --title titles.
  WantedTitles(std::vector<WantedRule> rules, TitleMatcher& library);

  const std::vector<WantedRule>& Rules() const { return rules_; }

  // The wanted title of a programme with these titles (UTF-8), which the import's matcher found
  // to be `matched` (nullopt: no LIBFIL or --title title); nullptr when it is not wanted. The
  // pointer stays valid while this object lives.
  const TitleChoice* Find(const std::optional<std::string>& matched,
                          const std::vector<std::string>& titles);

  // What a rule's title stands for, for --list-rules: the CURRFIL title, and whether it is one
  // of its own (not of LIBFIL or --title). Empty for a prefix rule.
  struct Target {
    std::string stored;
    bool own = false;
  };
  const Target& TargetOf(size_t rule) const { return targets_[rule]; }

 private:
  std::vector<size_t> PrefixRulesOf(const std::u32string& looseKey) const;
  const TitleChoice* FindUnmatched(const std::vector<std::string>& titles);

  std::vector<WantedRule> rules_;
  std::vector<Target> targets_;
  std::vector<size_t> prefixes_;  // the prefix rules
  // Rules of LIBFIL and --title titles, by the title stored.
  std::unordered_map<std::string, std::vector<size_t>> attached_;
  std::unordered_map<std::string, TitleChoice> matched_;  // made as titles are met
  // The titles of their own that rules name, with their keys.
  std::deque<TitleChoice> own_;
  std::unordered_map<std::u32string, size_t> ownExact_, ownLoose_;
  // Titles taken by prefix rules alone, by the loose key of the title as stored.
  std::unordered_map<std::u32string, TitleChoice> byPrefix_;
  // The answers for programmes that the import's matcher did not find, by their titles; the
  // bytes of their keys.
  std::unordered_map<std::string, const TitleChoice*> unmatched_;
  size_t unmatchedBytes_ = 0;
};

}  // namespace kdl::cli
