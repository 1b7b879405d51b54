/*
 * Converts between UTF-8 bytes and code points. Decoding takes the length from the lead byte,
 * gathers six bits from each following byte, then refuses values that no well-formed sequence may
 * give; encoding does the reverse, choosing one to four bytes by the size of the code point.
 */
#include "records/Utf8.h"

namespace kdl {

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // How many bytes must follow this lead byte; -1 marks a stray continuation byte or 0xF8 and
    // above.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
    bool good = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; good && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      good = IsUtf8Continuation(static_cast<char>(next));
      c = (c << 6) | (next & 0x3F);
    }
    // The smallest code point each length may carry: C0 80 decodes to 0, below 0x80, so it is
    // refused as overlong.
    constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
    if (good && (c < Least[extra < 0 ? 0 : extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
      good = false;
    if (!good) {
      out += 0xFFFD;
      // Moving on by one byte lets the rest be tried afresh: E2 82 41 gives U+FFFD twice, then
      // "A".
      ++i;
      continue;
    }
    out += c;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) ch = 0xFFFD;
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

}  // namespace kdl
