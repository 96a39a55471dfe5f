#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/services/message_catalog.hpp"

namespace qv {

class Log;

// One entry of the list of locales the game offers, known by its lower-case two-letter
// ISO 639-1 code ("fr", "ja").
struct Locale {
    std::string code;
    const std::string& identifierCode() const { return code; }
    bool empty() const { return code.empty(); }
    bool operator==(const Locale&) const = default;
};

// The localization settings: the ordered list of locales, the selected one, and the scene texts
// of each locale, read from compiled gettext catalogs (<catalogDir>/<code>/LC_MESSAGES/
// <domain>.mo) whose keys are the English texts.
//
// The catalogs load on a worker thread. The initialisation starts at the first call of
// beginInitialization() or initialized() and completes at the first frame after the one it
// started in: the frame that asks then waits for the worker if it is still busy, so every run
// completes on the same frame whatever the machine (replays stay exact). Everything but the
// worker runs on the frame loop's thread. A browser page has no threads: there the catalogs
// load on the frame loop in the frame that starts the initialisation, which still completes
// on the frame after it.
class LocalizationSettings {
  public:
    LocalizationSettings(std::vector<Locale> available, std::filesystem::path catalogDir,
                         std::string domain, Log& log);
    ~LocalizationSettings();
    LocalizationSettings(const LocalizationSettings&) = delete;
    LocalizationSettings& operator=(const LocalizationSettings&) = delete;

    void beginInitialization(std::uint64_t frame);
    // True once the initialisation has completed; `frame` is the frame asking.
    bool initialized(std::uint64_t frame);
    // Waits for the worker at once (tools such as the catalog check; never the frame loop).
    void finishInitializationNow();

    const std::vector<Locale>& availableLocales() const { return available_; }
    // Empty until the game selects one.
    const Locale& selectedLocale() const { return selected_; }
    void setSelectedLocale(const Locale& locale);
    // Grows with every change of the selection, so localized labels can follow it cheaply.
    std::uint64_t selectionGeneration() const { return generation_; }

    // The selected locale's text for an English key. A key its catalog lacks shows the English
    // text and logs one warning naming the locale and the key (once per pair).
    std::string translate(std::string_view englishKey);
    // The catalog entry of one locale, or nothing when the catalog lacks it (no fallback).
    std::optional<std::string> lookup(std::string_view code, std::string_view englishKey) const;

    const std::filesystem::path& catalogDir() const { return catalogDir_; }

  private:
    void load();

    std::vector<Locale> available_;
    std::filesystem::path catalogDir_;
    std::string domain_;
    Log& log_;
    Locale selected_;
    std::uint64_t generation_ = 0;

    bool started_ = false;
    bool completed_ = false;
    std::uint64_t startFrame_ = 0;
    std::thread worker_;
    std::atomic<bool> loaded_{false};
    // Filled by the worker; read only after it was joined.
    std::vector<std::pair<std::string, MessageCatalog>> catalogs_;
    std::vector<std::string> loadProblems_;
    std::set<std::pair<std::string, std::string>, std::less<>> warned_;
};

// Where the game's compiled catalogs are: `locale` in the game's files (installed, or the build
// folder a game runs from), else `fallback` (the build folder, for tools and tests elsewhere).
std::filesystem::path findCatalogDir(const std::filesystem::path& fallback);

}  // namespace qv
