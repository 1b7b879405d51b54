/*
 * Passes the scheme's blue to SetColor as background for normal text, as foreground for the
 * highlight.
 */
#include "ui/Colors.h"

namespace kdl {

void SetNormalColors(const Program& p, TextScreen& s) {
  s.SetColor(color::Normal, p.scheme.Blue);
}

void SetHighlightColors(const Program& p, TextScreen& s) {
  s.SetColor(p.scheme.Blue, 7);
}

}  // namespace kdl
