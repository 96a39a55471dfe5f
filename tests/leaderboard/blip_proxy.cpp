/*
 * Runs an HTTP server on a loopback port that either answers a request from its failure rules or
 * passes it to the service and copies the answer back. The constructor stores the rules, binds the
 * port and starts the listening thread, and the destructor stops and joins it. Handlers run on the
 * server's threads while a test reads counts or sets the rewrite, so one mutex guards the request
 * log, the rules and the rewrite function.
 */
#include "blip_proxy.hpp"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace qv::online {

struct BlipProxy::Impl {
    int servicePort = 0;
    int port = 0;
    std::vector<Rule> rules;
    std::function<void(nlohmann::json&)> rewrite;
    std::vector<std::pair<std::string, std::string>> seen;  // method, path
    mutable std::mutex mutex;
    httplib::Server server;
    std::thread thread;

    void handle(const httplib::Request& req, httplib::Response& res) {
        std::string body = req.body;
        {
            // Held only for the bookkeeping and released before the call to the service, so a slow
            // answer holds up neither other requests nor the counts. The rewrite function runs
            // under this lock and must not call back into the proxy's seen or rewriteScores, which
            // would lock the mutex again.
            std::lock_guard lock(mutex);
            seen.emplace_back(req.method, req.path);
            for (Rule& r : rules) {
                // A rule that is used up is skipped, so a later rule for the same path can take
                // over. With one failure for GET on "/v1/submissions/", the first question about
                // any number fails and takes the count to 0, and the second goes through.
                if (r.failures <= 0 || r.method != req.method || req.path.rfind(r.path, 0) != 0)
                    continue;
                --r.failures;
                res.status = r.status;
                if (!r.retryAfter.empty()) res.set_header("Retry-After", r.retryAfter);
                res.set_content(R"({"error":"blip","message":"the proxy failed it"})",
                                "application/json");
                return;
            }
            if (rewrite && req.method == "POST" && req.path == "/v1/statistics") {
                // With exceptions off, a body that is not JSON parses to a discarded value, fails
                // the object test and is forwarded unchanged.
                nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
                if (j.is_object()) {
                    rewrite(j);
                    body = j.dump();
                }
            }
        }
        httplib::Client service("127.0.0.1", servicePort);
        service.set_read_timeout(std::chrono::seconds(10));
        httplib::Headers headers;
        if (req.has_header("Authorization"))
            headers.emplace("Authorization", req.get_header_value("Authorization"));
        // The target still carries the query string, which the path alone lacks.
        std::string target = req.target.empty() ? req.path : req.target;
        // Only the methods the service has.
        httplib::Result answer = req.method == "GET" ? service.Get(target, headers)
                                 : req.method == "POST"
                                     ? service.Post(target, headers, body, "application/json")
                                     : service.Put(target, headers, body, "application/json");
        // No answer at all, such as a refused connection or a read timeout, becomes a 502; error
        // statuses from the service itself are passed on below.
        if (!answer) {
            res.status = 502;
            return;
        }
        res.status = answer->status;
        if (answer->has_header("Retry-After"))
            res.set_header("Retry-After", answer->get_header_value("Retry-After"));
        res.set_content(answer->body, "application/json");
    }
};

BlipProxy::BlipProxy(int servicePort, std::vector<Rule> rules) : impl_(std::make_unique<Impl>()) {
    impl_->servicePort = servicePort;
    impl_->rules = std::move(rules);
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        impl_->handle(req, res);
    };
    impl_->server.Get(".*", handle);
    impl_->server.Post(".*", handle);
    impl_->server.Put(".*", handle);
    // Binding comes before the thread starts, so the port is known by the time url() can be
    // called.
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // Waits in 1 ms sleeps, up to 5000 of them, for the listener to run, then returns either way.
    for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

BlipProxy::~BlipProxy() {
    // Stopping makes the listen call return so that the join can finish; the thread uses impl_, so
    // it has to end before impl_ is freed.
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string BlipProxy::url() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

int BlipProxy::seen(const std::string& method, const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    int n = 0;
    // Each comparison adds 0 or 1; an empty path is a prefix of every path and so counts all
    // requests of the method.
    for (const auto& [m, p] : impl_->seen) n += m == method && p.rfind(path, 0) == 0;
    return n;
}

void BlipProxy::rewriteScores(std::function<void(nlohmann::json&)> rewrite) {
    std::lock_guard lock(impl_->mutex);
    impl_->rewrite = std::move(rewrite);
}

}  // namespace qv::online
