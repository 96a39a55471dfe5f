/*
 * Answers two questions about the machine: whether it seems to have a network, and which language
 * its user wants. On a desktop the network answer comes from walking the system's interface list,
 * turning each entry into an InterfaceAddress and testing it; in a browser build it comes from the
 * page. DeviceFacts keeps the last answer and refreshes it only when asked, with a fixed answer
 * taking precedence over the probe.
 */
#include "platform/services/device_facts.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace qv {
namespace {

#ifndef __EMSCRIPTEN__
InterfaceAddress describe(const ifaddrs& entry) {
    InterfaceAddress address;
    address.up = (entry.ifa_flags & IFF_UP) != 0;
    address.running = (entry.ifa_flags & IFF_RUNNING) != 0;
    address.loopback = (entry.ifa_flags & IFF_LOOPBACK) != 0;
    // getifaddrs may list an interface without an address; its family stays Other, which
    // addressLooksOnline turns down.
    if (!entry.ifa_addr) return address;
    if (entry.ifa_addr->sa_family == AF_INET) {
        address.family = AddressFamily::IPv4;
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry.ifa_addr);
        std::memcpy(address.bytes.data(), &ipv4->sin_addr, 4);
    } else if (entry.ifa_addr->sa_family == AF_INET6) {
        address.family = AddressFamily::IPv6;
        const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(entry.ifa_addr);
        std::memcpy(address.bytes.data(), &ipv6->sin6_addr, 16);
    }
    return address;
}
#endif

}  // namespace

bool addressLooksOnline(const InterfaceAddress& address) {
    if (!address.up || !address.running || address.loopback) return false;
    switch (address.family) {
        case AddressFamily::IPv4:
            return true;
        case AddressFamily::IPv6:
            // The prefix is 10 bits long, so only the top two bits of the second byte count: fe80
            // to febf match, while fec0 gives 0xc0 and passes as online.
            return !(address.bytes[0] == 0xfe && (address.bytes[1] & 0xc0) == 0x80);
        case AddressFamily::Other:
            return false;
    }
    return false;
}

#ifdef __EMSCRIPTEN__
// A page sees no network interfaces (and getifaddrs would pull in socket emulation).
bool internetReachableFromInterfaces() {
    return false;
}

bool internetReachable() {
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
}
#else
bool internetReachable() {
    return internetReachableFromInterfaces();
}

bool internetReachableFromInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool online = false;
    // Stops at the first address that qualifies; list still points at the head, so the whole list
    // is freed.
    for (const ifaddrs* entry = list; entry && !online; entry = entry->ifa_next) {
        online = addressLooksOnline(describe(*entry));
    }
    freeifaddrs(list);
    return online;
}
#endif

bool DeviceFacts::readInternetReachable() {
    bool before = internetReachable;
    if (internetFixed) {
        internetReachable = *internetFixed;
        // False even if the stored value just changed, since the change did not come from the
        // probe.
        return false;
    }
    if (!probeInternet) return false;
    internetReachable = probeInternet();
    return internetReachable != before;
}

std::string languageFromEnvironment() {
    return languageFromEnvironment([](const char* name) { return std::getenv(name); });
}

std::string languageFromEnvironment(const std::function<const char*(const char*)>& getenv) {
    std::string_view value;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* found = getenv(name);
        if (found && *found) {
            value = found;
            // LANGUAGE lists the languages in order of preference: "pt_BR:pt:en".
            if (std::string_view(name) == "LANGUAGE") value = value.substr(0, value.find(':'));
            break;
        }
    }
    return languageCode(value);
}

std::string languageCode(std::string_view locale) {
    // Cutting first makes "C.UTF-8" compare equal to "C", so it gives an empty code as well.
    locale = locale.substr(0, locale.find_first_of("_-.@"));
    if (locale == "C" || locale == "POSIX") return {};
    std::string code;
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return {};
        code += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

}  // namespace qv
