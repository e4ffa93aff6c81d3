#pragma once
// Takes the right to create files in a folder away, also from root, whom permissions do not
// stop: the immutable attribute, where the file system has it, stops everyone. The folder
// gets its rights back when the object goes.
#include <string>

namespace qm::test {

class LockedFolder {
  public:
    explicit LockedFolder(std::string path);
    ~LockedFolder();
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    int refusal = 0; // errno of creating a file in the folder; 0 when it is not locked

  private:
    void setImmutable(bool on);
    std::string folder;
    bool immutable = false;
};

} // namespace qm::test
