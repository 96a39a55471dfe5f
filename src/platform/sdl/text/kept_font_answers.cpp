/*
 * Keeps found font faces in a small text file and gives them back only while the setup they came
 * from still looks the same. Writing stores the answers beside a stamp: the environment text plus
 * a description of each configuration file, folder and user location. Reading parses that file,
 * describes the same paths again and compares the two stamps, and each face file is checked
 * against its own description as well. A mismatch or damaged line rejects the whole file, so a
 * caller gets all the answers or none.
 */
#include "platform/sdl/text/kept_font_answers.hpp"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace qv::sdl {
namespace {

// Compared as a whole line when reading, so altering any character here makes existing files
// unreadable. Change it whenever the line format changes.
constexpr std::string_view kHeader = "quorvane-font-answers 1";

// What steers fontconfig besides its files: where it reads its setup from and the language
// its default substitutions prefer.
constexpr std::array<const char*, 10> kEnvironment = {"FONTCONFIG_FILE",
                                                      "FONTCONFIG_PATH",
                                                      "FONTCONFIG_SYSROOT",
                                                      "HOME",
                                                      "XDG_CONFIG_HOME",
                                                      "XDG_DATA_HOME",
                                                      "FC_LANG",
                                                      "LC_ALL",
                                                      "LC_CTYPE",
                                                      "LANG"};

// An unset variable and an empty one give the same text. The fixed order of names lets two results
// be compared as plain strings.
std::string environmentNow() {
    std::string text;
    for (const char* name : kEnvironment) {
        const char* value = std::getenv(name);
        text += std::string(name) + "=" + (value ? value : "") + ";";
    }
    return text;
}

// Size and modification time to the nanosecond; "-" for a path that is not there.
std::string describe(const std::string& path) {
    // A folder's modification time moves when an entry is added or removed, which is how a new
    // font shows up. The nanoseconds are not padded (5 s and 40 ns give "5.40"), which is enough
    // because the text is only tested for equality.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

// A value that fits on its line between tabs.
bool plain(std::string_view text) {
    return text.find_first_of("\t\n\r") == std::string_view::npos;
}

// Takes over the list and frees it, so items are copied into the set first. With parents, a file's
// folder is recorded too, so a configuration file added next to it is noticed.
void addAll(std::set<std::string>& into, FcStrList* list, bool withParents) {
    if (list == nullptr) return;
    while (FcChar8* item = FcStrListNext(list)) {
        std::filesystem::path path(reinterpret_cast<const char*>(item));
        into.insert(path.string());
        if (withParents) into.insert(path.parent_path().string());
    }
    FcStrListDone(list);
}

// Where a user's own setup and fonts would be, there or not: one made later changes answers.
void addUserPlaces(std::set<std::string>& into) {
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string homeDir = home ? home : "";
    // An empty XDG variable counts as unset and falls back to the home folder.
    if (config && *config)
        into.insert(std::string(config) + "/fontconfig");
    else if (!homeDir.empty())
        into.insert(homeDir + "/.config/fontconfig");
    if (data && *data)
        into.insert(std::string(data) + "/fonts");
    else if (!homeDir.empty())
        into.insert(homeDir + "/.local/share/fonts");
    if (!homeDir.empty()) {
        into.insert(homeDir + "/.fonts.conf");
        into.insert(homeDir + "/.fonts");
    }
}

// "TAG a\tb\tc" split at its tabs after the tag.
std::vector<std::string> fields(const std::string& rest) {
    // Gives at least one field: an empty text yields one empty field, and "a\t\tb" yields three.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = rest.find('\t', start);
        out.push_back(rest.substr(start, tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

// index, path, family and the face file as it was; empty when the line is damaged or the
// face file changed since.
std::optional<FontFile> faceFrom(const std::vector<std::string>& f, std::size_t at) {
    // `at` is where the four face fields begin: 0 on a default line, 1 on a face line, whose first
    // field is the asset name.
    if (f.size() != at + 4) return std::nullopt;
    FontFile face;
    try {
        std::size_t used = 0;
        face.faceIndex = std::stoi(f[at], &used);
        // stoi stops at the first non-digit, so "3x" would pass as 3 without the length check.
        if (used != f[at].size() || face.faceIndex < 0) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    face.path = f[at + 1];
    face.family = f[at + 2];
    if (face.path.empty() || describe(face.path) != f[at + 3]) return std::nullopt;
    return face;
}

// The field order must match what faceFrom reads.
std::string faceLine(const FontFile& face) {
    return std::to_string(face.faceIndex) + "\t" + face.path + "\t" + face.family + "\t" +
           describe(face.path);
}

}  // namespace

KeptFontAnswers::Stamp KeptFontAnswers::stampOf(_FcConfig* config) {
    // The set drops duplicates, such as a folder shared by several configuration files.
    std::set<std::string> paths;
    addAll(paths, FcConfigGetConfigFiles(config), true);
    addAll(paths, FcConfigGetConfigDirs(config), false);
    addAll(paths, FcConfigGetFontDirs(config), false);
    addUserPlaces(paths);
    Stamp stamp;
    stamp.environment = environmentNow();
    for (const std::string& p : paths) stamp.paths.emplace_back(p, describe(p));
    return stamp;
}

KeptFontAnswers::Stamp KeptFontAnswers::restamp(const Stamp& stamp) {
    Stamp now;
    now.environment = environmentNow();
    // Keeps the stored order, since the stamps are compared entry by entry.
    for (const auto& [path, was] : stamp.paths) now.paths.emplace_back(path, describe(path));
    return now;
}

std::optional<KeptFontAnswers> KeptFontAnswers::read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || line != kHeader) return std::nullopt;
    KeptFontAnswers kept;
    while (std::getline(in, line)) {
        // Only the first space ends the tag; descriptions contain spaces too. "path 120
        // 17.5\t/etc/fonts" gives the tag "path" and the fields "120 17.5" and "/etc/fonts".
        const std::size_t space = line.find(' ');
        const std::string tag = line.substr(0, space);
        const std::vector<std::string> f =
            fields(space == std::string::npos ? std::string() : line.substr(space + 1));
        if (tag == "environment" && f.size() == 1) {
            kept.stamp.environment = f[0];
        } else if (tag == "path" && f.size() == 2 && !f[1].empty()) {
            // The line holds the description first, the stamp entry the path first.
            kept.stamp.paths.emplace_back(f[1], f[0]);
        } else if (tag == "default") {
            kept.defaultFace = faceFrom(f, 0);
            if (!kept.defaultFace) return std::nullopt;
        } else if (tag == "face" && !f.empty() && !f[0].empty()) {
            std::optional<FontFile> face = faceFrom(f, 1);
            if (!face) return std::nullopt;
            kept.faces[f[0]] = *face;
        } else {
            return std::nullopt;
        }
    }
    // Without paths there would be no files to check the answers against, so such a file is
    // refused.
    if (kept.stamp.paths.empty() || restamp(kept.stamp) != kept.stamp) return std::nullopt;
    return kept;
}

bool KeptFontAnswers::write(const std::filesystem::path& file) const {
    if (!plain(stamp.environment)) return false;
    std::ostringstream out;
    out << kHeader << "\n"
        << "environment " << stamp.environment << "\n";
    for (const auto& [path, was] : stamp.paths) {
        // A path that cannot be written abandons the file, as the stamp would be incomplete; a
        // face that cannot be written is merely left out below.
        if (!plain(path)) return false;
        out << "path " << was << "\t" << path << "\n";
    }
    if (defaultFace && plain(defaultFace->path) && plain(defaultFace->family))
        out << "default " << faceLine(*defaultFace) << "\n";
    for (const auto& [name, face] : faces)
        if (!name.empty() && plain(name) && plain(face.path) && plain(face.family))
            out << "face " << name << "\t" << faceLine(face) << "\n";

    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Written beside the target under a per-process name, then renamed over it, so a reader meets
    // the old file or the new one, never half of one.
    std::filesystem::path part = file;
    part += ".part" + std::to_string(::getpid());
    {
        std::ofstream o(part, std::ios::trunc);
        o << out.str();
        // Also catches a file that could not be opened, including when the folder could not be
        // created.
        if (!o.flush()) {
            std::filesystem::remove(part, ec);
            return false;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (!ec) return true;
    std::filesystem::remove(part, ec);
    return false;
}

}  // namespace qv::sdl
