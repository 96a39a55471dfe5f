/*
 * Reads one message catalog per offered locale and answers text lookups from them. load() fills
 * catalogs_ and loadProblems_, on a worker thread where there is one, and
 * finishInitializationNow() joins that thread before it sets completed_. Until that flag is set,
 * lookup() finds nothing, which keeps the frame loop off the vectors the worker is still filling.
 * translate() builds on lookup() and falls back to the key itself.
 */
#include "platform/services/localization_settings.hpp"

#include <system_error>

#include "platform/services/game_files.hpp"
#include "platform/services/log.hpp"

namespace qv {

LocalizationSettings::LocalizationSettings(std::vector<Locale> available,
                                           std::filesystem::path catalogDir, std::string domain,
                                           Log& log)
    : available_(std::move(available)),
      catalogDir_(std::move(catalogDir)),
      domain_(std::move(domain)),
      log_(log) {}

LocalizationSettings::~LocalizationSettings() {
    // Destroying a std::thread that is still joinable ends the program, and load() uses this
    // object's members until it returns.
    if (worker_.joinable()) worker_.join();
}

void LocalizationSettings::load() {
    for (const Locale& l : available_) {
        std::filesystem::path file = catalogDir_ / l.code / "LC_MESSAGES" / (domain_ + ".mo");
        // With an error code the check reports failure as false instead of throwing; an exception
        // leaving the worker's function would end the program.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            // Problems are collected here and logged after the join, so the worker does not touch
            // log_.
            loadProblems_.push_back("no scene texts for locale \"" + l.code + "\" (" +
                                    file.string() + " is missing); showing English");
            continue;
        }
        std::string why;
        // A damaged file is found here, on the worker.
        if (std::optional<MessageCatalog> catalog = MessageCatalog::read(file, why)) {
            catalogs_.emplace_back(l.code, std::move(*catalog));
        } else {
            loadProblems_.push_back("cannot read the scene texts of locale \"" + l.code +
                                    "\": " + why);
        }
    }
    loaded_ = true;
}

void LocalizationSettings::beginInitialization(std::uint64_t frame) {
    if (started_) return;
    started_ = true;
    startFrame_ = frame;
#ifdef __EMSCRIPTEN__
    // A page has no threads: the catalogs load now, on the frame loop, and the initialisation
    // still completes on the next frame, as on the desktop.
    load();
#else
    worker_ = std::thread([this] { load(); });
#endif
}

bool LocalizationSettings::initialized(std::uint64_t frame) {
    if (completed_) return true;
    if (!started_) beginInitialization(frame);
    // Started in frame 7, a call in frame 7 gives false and one in frame 8 joins the worker and
    // gives true.
    if (frame <= startFrame_) return false;
    finishInitializationNow();
    return true;
}

void LocalizationSettings::finishInitializationNow() {
    if (completed_) return;
    if (!started_) beginInitialization(0);
    if (worker_.joinable()) worker_.join();
    completed_ = true;
    for (const std::string& p : loadProblems_) log_.warning(p);
}

void LocalizationSettings::setSelectedLocale(const Locale& locale) {
    selected_ = locale;
    // Counts each call, even one that selects the same locale again.
    ++generation_;
}

std::optional<std::string> LocalizationSettings::lookup(std::string_view code,
                                                        std::string_view englishKey) const {
    if (!completed_) return std::nullopt;
    for (const auto& [catalogCode, catalog] : catalogs_) {
        if (catalogCode != code) continue;
        if (std::optional<std::string_view> found = catalog.find(englishKey))
            return std::string(*found);
        // The first catalog with this code decides; a key it lacks is not sought further.
        return std::nullopt;
    }
    return std::nullopt;
}

std::string LocalizationSettings::translate(std::string_view englishKey) {
    if (auto found = lookup(selected_.code, englishKey)) return *found;
    auto pair = std::make_pair(selected_.code, std::string(englishKey));
    // insert() reports true only for a pair not yet in the set, so a label translated every frame
    // warns once.
    if (warned_.insert(pair).second) {
        log_.warning("no \"" + selected_.code + "\" text for \"" + std::string(englishKey) +
                     "\"; showing the English text");
    }
    return std::string(englishKey);
}

std::filesystem::path findCatalogDir(const std::filesystem::path& fallback) {
    std::error_code ec;
    std::filesystem::path beside = gameFilesDir() / "locale";
    if (std::filesystem::is_directory(beside, ec)) return beside;
    return fallback;
}

}  // namespace qv
