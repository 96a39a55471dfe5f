#pragma once

struct sqlite3_vfs;

namespace qv::test {

// A disk that fills up when told: while it lives it is SQLite's default file system, passing
// everything to the system's own, except that every write fails as on a full disk once fill()
// was called. Connections opened through it must close before it goes.
class FullDisk {
  public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void fill(bool full = true);
};

}  // namespace qv::test
