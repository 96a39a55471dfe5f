#pragma once

namespace qv::web {

// Where the page keeps the game's data folder: an IndexedDB-backed folder that the page loads
// before the game starts (so the boot scene already reads the saved preferences).
inline constexpr const char* kDataDir = "/data";

// Writes the data folder back to IndexedDB. Called after every write of the preference or
// analytics store: a reload or a closed tab then loses nothing that was reported stored.
// Writes that come while one is on its way are gathered into the next one.
void persistSavedData();

}  // namespace qv::web
