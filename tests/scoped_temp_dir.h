// A scratch directory that removes itself, whatever the test did: a
// failing assertion no longer leaks it into the temporary directory.
#pragma once

#include <string>

class ScopedTempDir {
 public:
  ScopedTempDir();  // a fresh empty directory under the system's temp dir
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // A path inside it.
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};
