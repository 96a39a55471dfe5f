#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// What the game asks about the machine it runs on.
struct DeviceFacts {
    std::string installer;
    // As read at the start of the current scene: a fixed answer when there is one (the
    // command line, a script's or a replay's `online` line), else the probe's, else unchanged.
    bool internetReachable = false;
    std::optional<bool> internetFixed;
    bool (*probeInternet)() = nullptr;
    std::string language;  // the interface language's ISO 639-1 code: "pt", "en"; may be empty
    // The app's cache folder, where files handed to other apps (the shared picture) go.
    std::filesystem::path cacheFolder;
    // This install's public id (kept in the data folder as `device-id`): every recording names
    // the install that played it by this id. Before installs had a secret it was also their
    // sign-in to the leaderboard service.
    std::string installId;
    // What signs this install in to the leaderboard service (`install-secret` in the data
    // folder), never written into a recording or trace; and whether it is kept there (else it
    // lasts as long as the run).
    std::string installSecret;
    bool installSecretKept = false;

    // Reads the internet's reachability again; true when it came from the probe and differs
    // from the last reading (a run records such a change so that its replay reads the same).
    bool readInternetReachable();
};

enum class AddressFamily { Other, IPv4, IPv6 };

// One address of one network interface, as getifaddrs lists it.
struct InterfaceAddress {
    bool up = false;
    bool running = false;
    bool loopback = false;
    AddressFamily family = AddressFamily::Other;
    std::array<std::uint8_t, 16> bytes{};  // network order; IPv4 uses the first 4
};

// An address on an interface that is up and running, not loopback, and not IPv6 link-local
// (fe80::/10, which every interface gets without any network behind it).
bool addressLooksOnline(const InterfaceAddress& address);

// Whether any interface has such an address. No packet is sent: a cheap guess made once per
// scene, so the game can hide online buttons on a machine with no network at all.
bool internetReachableFromInterfaces();

// What this build can tell: on a desktop, the network interfaces above; in a browser, which
// shows a page no interfaces, what the browser says (navigator.onLine).
bool internetReachable();

// The interface language: the first entry of LANGUAGE, else LC_ALL, then LC_MESSAGES, then
// LANG; the first that is set and not empty wins, reduced to its language code ("pt_BR.UTF-8"
// gives "pt", "zh_CN" gives "zh"). "C", "POSIX" and nothing at all give an empty code.
std::string languageFromEnvironment();
std::string languageFromEnvironment(const std::function<const char*(const char*)>& getenv);
// The lower-case language part of a locale name ("pt_BR.UTF-8", "de-AT", "fr"); empty for
// "C", "POSIX" and anything that is not letters.
std::string languageCode(std::string_view locale);

}  // namespace qv
