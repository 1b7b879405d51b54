// The operations the menu starts with Return, by number 4 x (CurrentMenu - 1) + CurrentItem.
#pragma once

#include <array>

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

using Operation = void (*)(Program&, Platform&);

// Entries 1, 2 and 4 (the file choice and Quit) are carried out by the menu bar itself;
// 8, 12 and 16 cannot occur. An empty entry returns straight to the menu loop.
extern const std::array<Operation, 17> OperationDispatch;

}  // namespace kdl
