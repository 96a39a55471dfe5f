#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend/backend_transport.hpp"

namespace qv {

// An answer as one line of JSON: how it travels from the transport to the frame's inputs, and
// how a recording keeps it. Decoding gives nothing for text that is not such a line.
std::string encodeBackendAnswer(const BackendAnswer& answer);
std::optional<BackendAnswer> decodeBackendAnswer(std::string_view text);

}  // namespace qv
