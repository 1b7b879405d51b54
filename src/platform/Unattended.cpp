#include "platform/Unattended.h"

#include "platform/pure/Cp437.h"

namespace kdl {

void UnattendedConsole::Tell(std::string_view text) {
  messages_ << prefix_ << Cp437ToUtf8(text) << '\n';
  messages_.flush();
}

}  // namespace kdl
