// The channels on the real files of the current directory.
#pragma once

#include "files/Disk.h"

namespace kdl {

class DiskFiles : public Disk {
 public:
  void CloseAll() override {}
};

}  // namespace kdl
