#include "server/http_server.hpp"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace qv::server {

struct HttpServer::Impl {
    LeaderboardService& service;
    HttpOptions options;
    LogLine log;
    httplib::Server http;
};

namespace {

thread_local std::chrono::steady_clock::time_point requestStart;

void send(httplib::Response& res, const ApiAnswer& a) {
    res.status = a.status;
    if (a.status == 503) res.set_header("Retry-After", "1");
    res.set_content(a.text.empty() ? a.body.dump() : a.text, "application/json");
}

// Runs one request on the service; a store that fails becomes 503 and nothing else happens.
template <typename Call>
void answer(httplib::Response& res, Call&& call) {
    try {
        send(res, call());
    } catch (const ranking::StoreUnavailable&) {
        send(res, errorAnswer(503, "store_unavailable",
                              "the score store is not reachable; try again shortly"));
    }
}

std::size_t contentLength(const httplib::Request& req) {
    try {
        return std::stoull(req.get_header_value("Content-Length"));
    } catch (const std::exception&) {
        return 0;
    }
}

std::string utcNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

}  // namespace

HttpServer::HttpServer(LeaderboardService& service, HttpOptions options, LogLine log)
    : impl_(new Impl{service, options, std::move(log), {}}) {
    httplib::Server& http = impl_->http;
    Impl* impl = impl_.get();
    int threads = options.threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
    http.set_payload_max_length(kMaxBodyBytes);
    http.set_keep_alive_max_count(100000);
    // Answers go out at once instead of waiting for the client's delayed acknowledgement.
    http.set_tcp_nodelay(true);
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);

    http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.Post("/v1/sign-in", [impl](const httplib::Request& req, httplib::Response& res) {
        answer(res, [&] { return impl->service.signIn(req.body, req.remote_addr); });
    });
    http.Post("/v1/games", [impl](const httplib::Request& req, httplib::Response& res) {
        answer(res, [&] {
            return impl->service.newGame(req.get_header_value("Authorization"), req.body,
                                         req.remote_addr);
        });
    });
    http.Post("/v1/statistics", [impl](const httplib::Request& req, httplib::Response& res) {
        answer(res, [&] {
            return impl->service.updateStatistic(req.get_header_value("Authorization"), req.body,
                                                 req.remote_addr);
        });
    });
    http.Get("/v1/leaderboard", [impl](const httplib::Request& req, httplib::Response& res) {
        answer(res, [&] {
            std::multimap<std::string, std::string> query(req.params.begin(), req.params.end());
            return impl->service.leaderboard(req.get_header_value("Authorization"), query,
                                             req.remote_addr);
        });
    });
    http.Put("/v1/display-name", [impl](const httplib::Request& req, httplib::Response& res) {
        answer(res, [&] {
            return impl->service.setDisplayName(req.get_header_value("Authorization"), req.body,
                                                req.remote_addr);
        });
    });
    http.Get(R"(/v1/submissions/([0-9]+))",
             [impl](const httplib::Request& req, httplib::Response& res) {
                 answer(res, [&] {
                     return impl->service.submission(req.get_header_value("Authorization"),
                                                     req.matches[1], req.remote_addr);
                 });
             });
    // A browser asks before it sends a page's request with a token or a JSON body. The answer
    // says which methods and headers may follow; the origin itself is allowed (or not) below,
    // as for every answer.
    http.Options(R"(/.*)", [impl](const httplib::Request& req, httplib::Response& res) {
        res.status = 204;
        res.set_header("Allow", "GET, POST, PUT, OPTIONS");
        if (!impl->options.cors.allows(req.get_header_value("Origin"))) return;
        res.set_header("Access-Control-Allow-Methods", CorsPolicy::kMethods);
        res.set_header("Access-Control-Allow-Headers", CorsPolicy::kHeaders);
        res.set_header("Access-Control-Max-Age", CorsPolicy::kMaxAgeSeconds);
    });
    // Every answer, errors too (a page must be able to read why it was refused): an allowed
    // page's origin may read it; other pages get no CORS header, so their browser keeps the
    // answer from them. With origins allowed the answer depends on the Origin header, which
    // caches between are told.
    http.set_post_routing_handler([impl](const httplib::Request& req, httplib::Response& res) {
        const CorsPolicy& cors = impl->options.cors;
        if (!cors.any()) return;
        res.set_header("Vary", "Origin");
        std::string origin = req.get_header_value("Origin");
        if (cors.allows(origin)) res.set_header("Access-Control-Allow-Origin", origin);
    });
    http.Get("/health", [impl](const httplib::Request&, httplib::Response& res) {
        answer(res, [&] { return impl->service.health(); });
    });
    // Whatever no route took, and what the library refused before routing (a body over
    // 1 MiB), gets a JSON error of its own.
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req,
                                                                   httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        // The library keeps form bodies under 8 KiB before any route sees them; bodies here are
        // JSON and must say so.
        bool form = req.get_header_value("Content-Type") == "application/x-www-form-urlencoded";
        ApiAnswer a = res.status == 413 && form && contentLength(req) <= kMaxBodyBytes
                          ? errorAnswer(415, "not_json", "send the body as application/json")
                      : res.status == 413
                          ? errorAnswer(413, "body_too_large", "the request body is over 1 MiB")
                      : res.status == 404 ? errorAnswer(404, "not_found", "no such request")
                      : res.status == 405
                          ? errorAnswer(405, "method_not_allowed", "not allowed on this path")
                          : errorAnswer(res.status, "bad_request", "the request cannot be read");
        send(res, a);
        return httplib::Server::HandlerResponse::Handled;
    }));
    http.set_logger([impl](const httplib::Request& req, const httplib::Response& res) {
        if (!impl->options.logRequests || !impl->log) return;
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              requestStart)
                        .count();
        char line[512];
        std::snprintf(line, sizeof line, "%s info %s %s %d %.3f ms %s", utcNow().c_str(),
                      req.method.c_str(), req.path.c_str(), res.status, ms,
                      req.remote_addr.c_str());
        impl->log(line);
    });
}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::bind() {
    httplib::Server& http = impl_->http;
    if (impl_->options.port == 0)
        port_ = http.bind_to_any_port(impl_->options.host);
    else
        port_ =
            http.bind_to_port(impl_->options.host, impl_->options.port) ? impl_->options.port : -1;
    if (port_ <= 0) {
        if (impl_->log)
            impl_->log(utcNow() + " error cannot listen on " + impl_->options.host + ":" +
                       std::to_string(impl_->options.port));
        return false;
    }
    return true;
}

void HttpServer::serve() {
    impl_->http.listen_after_bind();
}

void HttpServer::stop() {
    impl_->http.stop();
}

}  // namespace qv::server
