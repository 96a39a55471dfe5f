/*
 * Checks two facts read from the system: the player's language, worked out from locale variables,
 * and whether an interface address suggests a network connection. Both rules are tested on made-up
 * input, through a lookup callable and hand-built addresses. Only the last test asks the real
 * machine, so it compares two answers with each other and not with a fixed value.
 */
#include "platform/services/device_facts.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qv {
namespace {

// what becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. An empty language means that none was found.
struct LanguageCase {
    const char* what;
    std::map<std::string, std::string> environment;
    const char* language;
};

class LanguageFromEnvironment : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageFromEnvironment, PicksTheVariableThatWinsAndCleansIt) {
    const auto& environment = GetParam().environment;
    // Returns null for an unset variable and an empty string for an empty one, as getenv does. The
    // pointers refer into the parameter's map, which outlives the call.
    auto getenv = [&](const char* name) -> const char* {
        auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(languageFromEnvironment(getenv), GetParam().language);
}

// The order of precedence is LANGUAGE, then LC_ALL, then LC_MESSAGES or LANG. An empty variable is
// passed over, but C or POSIX ends the search: LC_ALL=POSIX gives nothing although LANG names
// German. Cleaning keeps the lower-cased part before the region, so pt_BR:pt:en gives pt_BR and
// then pt, and ca_ES.UTF-8@valencia gives ca.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFromEnvironment,
    ::testing::Values(
        LanguageCase{"LanguageWinsAndGivesItsFirstEntry",
                     {{"LANGUAGE", "pt_BR:pt:en"}, {"LC_ALL", "de_DE.UTF-8"}},
                     "pt"},
        LanguageCase{"EmptyLanguageIsSkipped", {{"LANGUAGE", ""}, {"LANG", "ja_JP.UTF-8"}}, "ja"},
        LanguageCase{
            "LcAllWinsOverLang", {{"LC_ALL", "pt_BR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "pt"},
        LanguageCase{"LcMessagesWinsOverLang",
                     {{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}},
                     "fr"},
        LanguageCase{"EmptyLcAllIsSkipped", {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, "en"},
        LanguageCase{"RegionIsDropped", {{"LANG", "zh_CN"}}, "zh"},
        LanguageCase{"ModifierIsStripped", {{"LANG", "de_DE@euro"}}, "de"},
        LanguageCase{"CodesetAndModifier", {{"LANG", "ca_ES.UTF-8@valencia"}}, "ca"},
        LanguageCase{"UpperCaseIsLowered", {{"LANG", "MR_IN"}}, "mr"},
        LanguageCase{"CGivesNothing", {{"LANG", "C"}}, ""},
        LanguageCase{"CUtf8GivesNothing", {{"LANG", "C.UTF-8"}}, ""},
        LanguageCase{"PosixGivesNothing", {{"LC_ALL", "POSIX"}, {"LANG", "de_DE"}}, ""},
        LanguageCase{"NothingSetGivesNothing", {}, ""},
        LanguageCase{"AllEmptyGivesNothing", {{"LC_ALL", ""}, {"LANG", ""}}, ""}),
    [](const auto& info) { return std::string(info.param.what); });

// The defaults describe a live, non-loopback interface, so a case spells out only the flags it
// changes.
InterfaceAddress address(AddressFamily family, std::initializer_list<std::uint8_t> bytes,
                         bool up = true, bool running = true, bool loopback = false) {
    InterfaceAddress result;
    result.up = up;
    result.running = running;
    result.loopback = loopback;
    result.family = family;
    // Copies only the leading bytes given, so a case can name just the prefix that matters. The
    // list must not be longer than result.bytes, as nothing checks it here.
    std::copy(bytes.begin(), bytes.end(), result.bytes.begin());
    return result;
}

TEST(AddressLooksOnline, CountsOnlyRoutableAddressesOnLiveInterfaces) {
    using F = AddressFamily;
    struct Case {
        const char* what;
        InterfaceAddress address;
        bool online;
    };
    // IPv6 link-local is decided by the first ten bits, so the second byte runs from 0x80 to 0xbf.
    // The cases test both ends and 0xc0, the first value past them. The interface must be both up
    // and running, and each flag is switched off alone to show that either one is enough to
    // refuse.
    for (const Case& c : {
             Case{"ipv4 on a live interface", address(F::IPv4, {192, 168, 1, 20}), true},
             Case{"global ipv6", address(F::IPv6, {0x20, 0x01, 0x0d, 0xb8}), true},
             Case{"ipv6 link-local fe80::", address(F::IPv6, {0xfe, 0x80}), false},
             Case{"ipv6 link-local upper end febf::", address(F::IPv6, {0xfe, 0xbf}), false},
             Case{"ipv6 site-local fec0:: is not link-local", address(F::IPv6, {0xfe, 0xc0}), true},
             Case{"interface down", address(F::IPv4, {10, 0, 0, 2}, false, true), false},
             Case{"up but no carrier", address(F::IPv4, {10, 0, 0, 2}, true, false), false},
             Case{"loopback", address(F::IPv4, {127, 0, 0, 1}, true, true, true), false},
             Case{"link-layer entry, no IP", address(F::Other, {}), false},
         }) {
        EXPECT_EQ(addressLooksOnline(c.address), c.online) << c.what;
    }
}

TEST(InternetReachable, AsksTheSystemWithoutCrashing) {
    // The answer depends on the machine; calling twice checks the list is freed and re-read.
    const bool first = internetReachableFromInterfaces();
    // Holds as long as the machine's network doesn't change between the two calls.
    EXPECT_EQ(internetReachableFromInterfaces(), first);
}

}  // namespace
}  // namespace qv
