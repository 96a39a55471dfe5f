#pragma once
#include <filesystem>

namespace qv {

// An exclusive lock on a data folder, held for as long as the object lives (the system drops it
// when the process ends, however it ends). Two games writing one folder would lose each other's
// updates, so the second one is told the folder is taken.
class DataFolderLock {
  public:
    enum class Outcome {
        Held,            // this process has the folder to itself
        TakenByAnother,  // another game process holds it
        Unavailable,     // no lock file can be made there (a folder that can only be read)
    };
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    Outcome take(const std::filesystem::path& folder);

    static constexpr const char* fileName = "quorvane.lock";

  private:
    int fd_ = -1;
};

// True when this process may make and change files in the folder (made first when missing).
bool folderWritable(const std::filesystem::path& folder);

}  // namespace qv
