#pragma once
#include <map>
#include <string>
#include <string_view>

namespace qv::server {

// The path of a request target, percent-decoded, without its query ("/v1/leaderboard").
std::string decodedPath(std::string_view target);

// The query of a request target as names and values, each percent-decoded with "+" read as a
// space, as a browser's form encoding writes them. Empty pieces ("a=1&&b=2") are skipped; a
// name without "=" has an empty value.
std::multimap<std::string, std::string> queryParameters(std::string_view target);

// Text from a request as it may go into a log line: printable ASCII as it is, every other byte
// (line breaks, escapes, bytes of UTF-8) and the backslash as \xHH, so a client cannot write a
// line of its own or colour the operator's terminal.
std::string logSafe(std::string_view text);

}  // namespace qv::server
