/*
 * Counts requests, verifications, store errors and fail-overs in atomics, and writes them out as
 * Prometheus text on demand. request() and its siblings only add to counters, so they take no
 * lock; text() reads the same counters while they move, so one page is not a snapshot of a single
 * instant. Gauges are the exception: they sit in a list under gaugeMutex_ and are read while
 * text() runs. MetricsRoutes serves that text, and turns other requests away before they reach a
 * worker.
 */
#include "server/metrics.hpp"

#include <charconv>
#include <cmath>

namespace qv::server {

namespace {

// HTTP's statuses fit in 100..599.
constexpr int kLowestStatus = 100, kStatuses = 500;

// The shortest text that reads back as the same number ("0.005", not "0.0050000000000000001").
std::string number(double v) {
    // The text format's own spellings, which a gauge that cannot be read now gives.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    char text[400];  // fixed notation of any double fits
    // to_chars ignores the locale, so the decimal point stays a dot, and it writes no terminating
    // zero, hence the string built up to end.
    auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed).ptr;
    return std::string(text, end);
}

// The help text goes in unescaped, so it must stay on one line.
void header(std::string& out, const std::string& name, const char* type, const std::string& help) {
    out += "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// Metrics::Histogram is private and cannot be named here, so its type is deduced. `labels` comes
// ready written, such as route="other", or empty.
template <typename H, typename B>
void histogramLines(std::string& out, const std::string& name, const std::string& labels,
                    const H& h, const B& bounds) {
    // The format wants cumulative buckets while counts holds each observation once: counts of 3, 2
    // and 0 print as 3, 5 and 5.
    std::uint64_t total = 0;
    std::string sep = labels.empty() ? "" : ",";
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        total += h.counts[i].load(std::memory_order_relaxed);
        out += name + "_bucket{" + labels + sep + "le=\"" + number(bounds[i]) + "\"} " +
               std::to_string(total) + "\n";
    }
    total += h.counts[bounds.size()].load(std::memory_order_relaxed);
    out += name + "_bucket{" + labels + sep + "le=\"+Inf\"} " + std::to_string(total) + "\n";
    std::string braces = labels.empty() ? "" : "{" + labels + "}";
    out += name + "_sum" + braces + " " + number(h.sum.load(std::memory_order_relaxed)) + "\n";
    // The count reuses total, so it equals the +Inf bucket even if observe() runs meanwhile.
    out += name + "_count" + braces + " " + std::to_string(total) + "\n";
}

}  // namespace

template <std::size_t N>
void Metrics::Histogram<N>::observe(const std::array<double, N>& bounds, double value) {
    // A value equal to a bound belongs to that bucket, as "le" means: among the latency bounds
    // 0.005 stops at index 3, while 12 passes all 14 and lands in counts[14].
    std::size_t i = 0;
    while (i < N && value > bounds[i]) ++i;
    counts[i].fetch_add(1, std::memory_order_relaxed);
    sum.fetch_add(value, std::memory_order_relaxed);
}

struct Metrics::Route {
    // Indexed by status less 100, so 404 is at 304.
    std::array<std::atomic<std::uint64_t>, kStatuses> byStatus{};
    Histogram<kLatencyBuckets.size()> latency;
};

Metrics::Metrics(std::vector<std::string> routes) : routeNames_(std::move(routes)) {
    // "other" must stay last: routeIndex() gives the last index for a label it does not find.
    routeNames_.push_back("other");
    // Atomics cannot be moved, so the array gets its final size here; request() can then index it
    // without a lock.
    routes_.reset(new Route[routeNames_.size()]);
}

// Defined here because deleting routes_ needs the complete Route.
Metrics::~Metrics() = default;

std::size_t Metrics::routeIndex(std::string_view route) const {
    for (std::size_t i = 0; i + 1 < routeNames_.size(); ++i)
        if (routeNames_[i] == route) return i;
    return routeNames_.size() - 1;
}

void Metrics::request(std::string_view route, int status, double seconds) {
    Route& r = routes_[routeIndex(route)];
    // A status outside the range is left out of the counter but still timed below, so the latency
    // count can exceed the sum over statuses.
    if (status >= kLowestStatus && status < kLowestStatus + kStatuses)
        r.byStatus[std::size_t(status - kLowestStatus)].fetch_add(1, std::memory_order_relaxed);
    r.latency.observe(kLatencyBuckets, seconds);
}

void Metrics::verification(double seconds, bool verified) {
    (verified ? verified_ : rejected_).fetch_add(1, std::memory_order_relaxed);
    verifyTimes_.observe(kVerifyBuckets, seconds);
}

// Whatever is not "verifier" counts as a request's error.
void Metrics::storeError(std::string_view where) {
    (where == "verifier" ? verifierStoreErrors_ : requestStoreErrors_)
        .fetch_add(1, std::memory_order_relaxed);
}

void Metrics::failover() {
    failovers_.fetch_add(1, std::memory_order_relaxed);
}

void Metrics::gauge(std::string name, std::string help, std::function<double()> read) {
    std::lock_guard lock(gaugeMutex_);
    gauges_.push_back({"quorvane_" + std::move(name), std::move(help), std::move(read)});
}

std::string Metrics::text() const {
    std::string out;
    header(out, "quorvane_http_requests_total", "counter",
           "HTTP requests answered, by route and status.");
    // Zero counts are skipped, or each route would print 500 lines.
    for (std::size_t i = 0; i < routeNames_.size(); ++i)
        for (int s = 0; s < kStatuses; ++s)
            if (auto n = routes_[i].byStatus[std::size_t(s)].load(std::memory_order_relaxed))
                out += "quorvane_http_requests_total{route=\"" + routeNames_[i] + "\",status=\"" +
                       std::to_string(s + kLowestStatus) + "\"} " + std::to_string(n) + "\n";
    header(out, "quorvane_http_request_duration_seconds", "histogram",
           "Time from a request's last byte read to its answer handed to the system, by route.");
    for (std::size_t i = 0; i < routeNames_.size(); ++i)
        histogramLines(out, "quorvane_http_request_duration_seconds",
                       "route=\"" + routeNames_[i] + "\"", routes_[i].latency, kLatencyBuckets);
    header(out, "quorvane_verifications_total", "counter", "Submissions verified, by verdict.");
    out += "quorvane_verifications_total{verdict=\"verified\"} " +
           std::to_string(verified_.load()) + "\n";
    out += "quorvane_verifications_total{verdict=\"rejected\"} " +
           std::to_string(rejected_.load()) + "\n";
    header(out, "quorvane_verification_duration_seconds", "histogram",
           "Wall time of one verification (the replay and its checks).");
    histogramLines(out, "quorvane_verification_duration_seconds", "", verifyTimes_, kVerifyBuckets);
    header(out, "quorvane_store_errors_total", "counter",
           "Times the store could not be reached, by who asked.");
    out += "quorvane_store_errors_total{by=\"request\"} " +
           std::to_string(requestStoreErrors_.load()) + "\n";
    out += "quorvane_store_errors_total{by=\"verifier\"} " +
           std::to_string(verifierStoreErrors_.load()) + "\n";
    header(out, "quorvane_store_failovers_total", "counter",
           "Times the store's primary was found to have changed.");
    out += "quorvane_store_failovers_total " + std::to_string(failovers_.load()) + "\n";
    // Held while the gauges' functions run, so these must not call gauge() or text() themselves,
    // and a slow one delays other scrapes.
    std::lock_guard lock(gaugeMutex_);
    for (const Gauge& g : gauges_) {
        header(out, g.name, "gauge", g.help);
        out += g.name + " " + number(g.read()) + "\n";
    }
    return out;
}

std::optional<HttpAnswer> MetricsRoutes::answerAtOnce(const HttpRequest& request) {
    // Gauges may ask the store: those go to a worker.
    if (request.path == "/metrics" && (request.method == "GET" || request.method == "HEAD"))
        return std::nullopt;
    // Another method on /metrics also ends here, as a 404.
    return refusal(request, 404, "not_found", "no such request");
}

// Does not look at the request: answerAtOnce() has let through only GET and HEAD of /metrics.
HttpAnswer MetricsRoutes::answer(const HttpRequest&) {
    HttpAnswer a;
    a.body = metrics_.text();
    a.contentType = "text/plain; version=0.0.4; charset=utf-8";
    a.route = "/metrics";
    return a;
}

HttpAnswer MetricsRoutes::refusal(const HttpRequest&, int status, const std::string& code,
                                  const std::string& message) {
    HttpAnswer a;
    a.status = status;
    // Both strings go in unescaped, so they must hold no quotes, backslashes or control
    // characters.
    a.body = "{\"error\":\"" + code + "\",\"message\":\"" + message + "\"}";
    return a;
}

}  // namespace qv::server
