#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::server {

// An IPv4 or IPv6 address. An IPv4 address that comes mapped into IPv6 ("::ffff:10.0.0.1", as a
// server listening on "::" sees its IPv4 clients) is read as the IPv4 address it is.
struct IpAddress {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{};  // IPv4 in the first four
    static std::optional<IpAddress> parse(std::string_view text);
    std::string text() const;
};

// Addresses a request may come through on its way from the client: load balancers whose
// X-Forwarded-For header is believed. Nothing is trusted by default.
class TrustedProxies {
  public:
    TrustedProxies() = default;
    // Each block as "10.0.0.0/8", "2001:db8::/32" or one address; the error names the first
    // one that is not.
    static std::variant<TrustedProxies, std::string> make(const std::vector<std::string>& blocks);

    bool any() const { return !blocks_.empty(); }
    bool trusts(const IpAddress& a) const;
    bool trusts(std::string_view address) const;

    // The address that sent a request which reached the server from `peer` with these
    // X-Forwarded-For headers (in the order they came). Only a trusted peer's header counts:
    // read from the right, each trusted hop hands on to the one before it, and the first
    // address not trusted is the client. A hop that is not an address stops the walk at the
    // last trusted one, so a made-up entry can never name somebody else.
    std::string clientOf(const std::string& peer,
                         const std::vector<std::string_view>& forwardedFor) const;

  private:
    struct Block {
        IpAddress base;
        int bits;
    };
    std::vector<Block> blocks_;
};

}  // namespace qv::server
