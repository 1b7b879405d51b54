// The channels on the files of the current directory, through the operating system's file calls
// (or, in a test, through a file system that fails on a chosen call).
#pragma once

#include "platform/Disk.h"

namespace kdl {

class DiskFiles : public Disk {
 public:
  explicit DiskFiles(FileSystem& files = RealFileSystem()) : Disk(files) {}
};

}  // namespace kdl
