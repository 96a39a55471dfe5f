#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qv::server {

// How many connections are open, in all and from each address. One address may hold at most
// `perAddress` of them (0: no bound), so a few hosts cannot take every connection the process
// can open; the process as a whole at most `total`, what its open-files limit leaves room for.
class ConnectionLimits {
  public:
    ConnectionLimits(std::size_t perAddress, std::size_t total)
        : perAddress_(perAddress), total_(total) {}
    enum class Verdict { Admitted, AddressFull, ServerFull };
    // `exempt` addresses (trusted load balancers) count towards the total only.
    Verdict admit(const std::string& address, bool exempt);
    // Each admitted connection, once, when it closes.
    void release(const std::string& address, bool exempt);
    std::size_t open() const;

  private:
    std::size_t perAddress_, total_;
    mutable std::mutex mutex_;
    std::size_t open_ = 0;
    std::unordered_map<std::string, std::size_t> byAddress_;
};

}  // namespace qv::server
