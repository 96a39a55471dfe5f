#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http_message.hpp"

namespace qv::server {

// The service's counters, in the Prometheus text format: requests by route and status, their
// latency, verification times and verdicts, store errors, fail-overs seen, and whatever gauges
// the program adds (open connections). Counting is lock-free: it happens on every request.
class Metrics {
  public:
    // `routes` are the labels requests are counted under; any other counts as "other".
    explicit Metrics(std::vector<std::string> routes);
    ~Metrics();

    void request(std::string_view route, int status, double seconds);
    void verification(double seconds, bool verified);
    // A request or a verifier that found the store unreachable.
    void storeError(std::string_view where);
    void failover();
    // A value read when the metrics are asked for; `name` without the "quorvane_" prefix.
    void gauge(std::string name, std::string help, std::function<double()> read);

    std::string text() const;

  private:
    static constexpr std::array<double, 14> kLatencyBuckets = {
        0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
    static constexpr std::array<double, 12> kVerifyBuckets = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25,
                                                              0.5,   1,    2.5,   5,    10,  30};
    template <std::size_t N>
    struct Histogram {
        std::array<std::atomic<std::uint64_t>, N + 1> counts{};  // the last: above every bound
        std::atomic<double> sum{0};
        void observe(const std::array<double, N>& bounds, double value);
    };
    struct Route;
    std::size_t routeIndex(std::string_view route) const;

    std::vector<std::string> routeNames_;
    std::unique_ptr<Route[]> routes_;
    Histogram<kVerifyBuckets.size()> verifyTimes_;
    std::atomic<std::uint64_t> verified_{0}, rejected_{0}, requestStoreErrors_{0},
        verifierStoreErrors_{0}, failovers_{0};
    struct Gauge {
        std::string name, help;
        std::function<double()> read;
    };
    mutable std::mutex gaugeMutex_;
    std::vector<Gauge> gauges_;
};

// The metrics listener's only page: GET /metrics. It has a port of its own, never the public
// one, so the figures are for the operator's scraper alone.
class MetricsRoutes : public HttpHandler {
  public:
    explicit MetricsRoutes(const Metrics& metrics) : metrics_(metrics) {}
    std::optional<HttpAnswer> answerAtOnce(const HttpRequest& request) override;
    HttpAnswer answer(const HttpRequest& request) override;
    HttpAnswer refusal(const HttpRequest& request, int status, const std::string& code,
                       const std::string& message) override;

  private:
    const Metrics& metrics_;
};

}  // namespace qv::server
