#include "platform/pure/Cp437.h"

#include <algorithm>
#include <utility>

namespace kdl {

namespace {
// Pairs of (Unicode, code) sorted by Unicode, for the reverse look-up.
std::array<std::pair<char32_t, unsigned char>, 256> BuildReverse() {
  std::array<std::pair<char32_t, unsigned char>, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = {Cp437ToUnicode[i], static_cast<unsigned char>(i)};
  std::sort(table.begin(), table.end());
  return table;
}
}  // namespace

std::optional<unsigned char> UnicodeToCp437(char32_t ch) {
  if (ch < 128) return static_cast<unsigned char>(ch);
  static const auto reverse = BuildReverse();
  auto it = std::lower_bound(reverse.begin(), reverse.end(), std::make_pair(ch, (unsigned char)0));
  if (it != reverse.end() && it->first == ch) return it->second;
  return std::nullopt;
}

void AppendCp437AsUtf8(std::string& out, std::string_view text) {
  // The UTF-8 form of every code, made once: a length byte and up to three bytes.
  static const auto table = [] {
    std::array<std::array<char, 4>, 256> forms{};
    for (int i = 0; i < 256; ++i) {
      std::string one;
      AppendUtf8(one, Cp437ToUnicode[i]);
      forms[i][0] = static_cast<char>(one.size());
      for (size_t k = 0; k < one.size(); ++k) forms[i][k + 1] = one[k];
    }
    return forms;
  }();
  // Runs of printable ASCII, which is nearly all text, are their own UTF-8.
  size_t i = 0;
  while (i < text.size()) {
    size_t run = i;
    while (run < text.size() && text[run] >= ' ' && text[run] < 127) ++run;
    out.append(text.data() + i, run - i);
    i = run;
    for (; i < text.size() && !(text[i] >= ' ' && text[i] < 127); ++i) {
      const auto& form = table[static_cast<unsigned char>(text[i])];
      out.append(form.data() + 1, static_cast<size_t>(form[0]));
    }
  }
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  AppendCp437AsUtf8(out, text);
  return out;
}

}  // namespace kdl
