// The title files' channels: numbered 1 to 3, each open on one file at a time.
#pragma once

namespace kdl {

class Disk {
 public:
  virtual ~Disk() = default;
  // Closes every open channel. Closing cannot fail.
  virtual void CloseAll() = 0;
};

}  // namespace kdl
