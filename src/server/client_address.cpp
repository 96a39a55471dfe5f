/*
 * Works out which address a request came from when it may have passed through load balancers.
 * Configured blocks become a TrustedProxies list through make, and clientOf then walks the
 * forwarded hops against it. Addresses on both sides go through IpAddress::parse, so they are
 * compared as bytes and not as spelled.
 */
#include "server/client_address.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace qv::server {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// One hop of X-Forwarded-For: an address, also as some balancers write it with a port
// ("203.0.113.7:51234", "[2001:db8::1]:443").
std::optional<IpAddress> hopAddress(std::string_view hop) {
    hop = trimmed(hop);
    // The bare form goes first, because an IPv6 address has colons of its own that must not be
    // taken for a port separator.
    if (auto a = IpAddress::parse(hop)) return a;
    if (!hop.empty() && hop.front() == '[') {
        auto close = hop.find(']');
        if (close != std::string_view::npos) return IpAddress::parse(hop.substr(1, close - 1));
        return std::nullopt;
    }
    auto colon = hop.find(':');
    if (colon != std::string_view::npos && hop.find(':', colon + 1) == std::string_view::npos) {
        auto a = IpAddress::parse(hop.substr(0, colon));
        if (a && !a->v6) return a;
    }
    return std::nullopt;
}

bool samePrefix(const IpAddress& a, const IpAddress& b, int bits) {
    int whole = bits / 8, rest = bits % 8;
    if (std::memcmp(a.bytes.data(), b.bytes.data(), std::size_t(whole)) != 0) return false;
    // Also keeps a full 128-bit prefix from reading bytes[16], one past the end.
    if (rest == 0) return true;
    std::uint8_t mask = std::uint8_t(0xff << (8 - rest));
    return (a.bytes[std::size_t(whole)] & mask) == (b.bytes[std::size_t(whole)] & mask);
}

}  // namespace

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    // inet_pton needs a terminated string, which a view does not promise.
    std::string s(text);
    IpAddress a;
    if (inet_pton(AF_INET, s.c_str(), a.bytes.data()) == 1) return a;
    if (inet_pton(AF_INET6, s.c_str(), a.bytes.data()) != 1) return std::nullopt;
    static const std::uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(a.bytes.data(), mapped, 12) == 0) {
        std::memmove(a.bytes.data(), a.bytes.data() + 12, 4);
        std::fill(a.bytes.begin() + 4, a.bytes.end(), 0);
        return a;
    }
    a.v6 = true;
    return a;
}

std::string IpAddress::text() const {
    char out[INET6_ADDRSTRLEN] = {};
    inet_ntop(v6 ? AF_INET6 : AF_INET, bytes.data(), out, sizeof out);
    return out;
}

std::variant<TrustedProxies, std::string> TrustedProxies::make(
    const std::vector<std::string>& blocks) {
    TrustedProxies t;
    for (const std::string& text : blocks) {
        std::string_view s = trimmed(text);
        auto slash = s.find('/');
        auto base = IpAddress::parse(s.substr(0, slash));
        // Without a slash the prefix stays at full width, so the entry matches one address only.
        int most = base && base->v6 ? 128 : 32, bits = most;
        bool good = bool(base);
        if (good && slash != std::string_view::npos) {
            std::string_view digits = s.substr(slash + 1);
            // Digits only, and at most three of them, so stoi can neither throw nor overflow; 999
            // gets this far and fails the range check below.
            good = !digits.empty() && digits.size() <= 3 &&
                   std::all_of(digits.begin(), digits.end(),
                               [](char c) { return c >= '0' && c <= '9'; });
            if (good) bits = std::stoi(std::string(digits));
            good = good && bits <= most;
        }
        if (!good) return "\"" + text + "\" is not an address or an address block (CIDR)";
        t.blocks_.push_back({*base, bits});
    }
    return t;
}

bool TrustedProxies::trusts(const IpAddress& a) const {
    return std::any_of(blocks_.begin(), blocks_.end(), [&](const Block& b) {
        // The family is compared first, since an IPv4 address and an IPv6 one can share leading
        // bytes.
        return b.base.v6 == a.v6 && samePrefix(b.base, a, b.bits);
    });
}

bool TrustedProxies::trusts(std::string_view address) const {
    auto a = IpAddress::parse(address);
    return a && trusts(*a);
}

std::string TrustedProxies::clientOf(const std::string& peer,
                                     const std::vector<std::string_view>& forwardedFor) const {
    auto from = IpAddress::parse(peer);
    // The peer comes back exactly as given here, while the walk below returns the address as
    // text() writes it.
    if (!from || !trusts(*from)) return peer;
    // Every header's hops in the order they were added: the nearest hop is the last.
    std::vector<std::string_view> hops;
    for (std::string_view header : forwardedFor) {
        while (true) {
            auto comma = header.find(',');
            hops.push_back(header.substr(0, comma));
            if (comma == std::string_view::npos) break;
            header.remove_prefix(comma + 1);
        }
    }
    IpAddress client = *from;
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        auto a = hopAddress(*hop);
        if (!a) break;
        client = *a;
        if (!trusts(client)) break;
    }
    return client.text();
}

}  // namespace qv::server
