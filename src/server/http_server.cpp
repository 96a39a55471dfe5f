// Beast's own texts as the standard's, so they pass straight to the rest of the service.
#define BOOST_BEAST_USE_STD_STRING_VIEW
#include "server/http_server.hpp"

#include <algorithm>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/http/span_body.hpp>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <thread>
#include <vector>

#include "server/connection_limits.hpp"
#include "server/metrics.hpp"
#include "server/open_files.hpp"
#include "server/request_text.hpp"
#include "server/service_routes.hpp"
#include "server/usable_cores.hpp"

namespace qv::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Request lines and headers together; a target alone of more than 8 KiB is "too long".
constexpr std::size_t kHeaderLimit = 16 * 1024;
constexpr std::size_t kTargetLimit = 8 * 1024;
// After a refusal the rest of what the client sends is read and dropped for a moment, so the
// answer reaches it before the connection closes (closing on unread data resets it).
constexpr std::size_t kDrainBytes = 4 << 20;
constexpr auto kDrainTime = std::chrono::seconds(2);
// Descriptors kept for everything but connections: the store, logs, the metrics listener.
constexpr std::size_t kSpareFiles = 64;

std::string utcNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// The longest accept queue the system allows: listen() is capped to it.
int systemBacklog() {
    std::ifstream in("/proc/sys/net/core/somaxconn");
    int n = 0;
    if (in >> n && n > 0) return n;
    return net::socket_base::max_listen_connections;
}

std::string addressText(const tcp::endpoint& e) {
    net::ip::address a = e.address();
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        a = net::ip::make_address_v4(net::ip::v4_mapped, a.to_v6());
    return a.to_string();
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

int ioThreadsFor(const HttpOptions& o) {
    if (o.ioThreads > 0) return o.ioThreads;
    return std::clamp(usableCores(), 1, 8);
}

}  // namespace

// Each I/O thread runs a loop of its own, and each connection lives on one of them from start
// to end: its reads, writes and deadlines never wait on a lock that other threads take.
struct HttpServer::Impl {
    Impl(HttpHandler& handler, HttpOptions o, LogLine l)
        : options(std::move(o)),
          log(std::move(l)),
          handler(handler),
          limits(options.maxConnectionsPerAddress,
                 options.maxConnections > 0
                     ? options.maxConnections
                     : std::max<std::size_t>(openFilesLimit(), 2 * kSpareFiles) - kSpareFiles),
          loops(makeLoops(ioThreadsFor(options))),
          acceptor(*loops[0]),
          acceptPause(*loops[0]),
          workers(std::size_t(std::max(1, options.threads))) {
        for (auto& loop : loops) keepRunning.emplace_back(loop->get_executor());
    }

    static std::vector<std::unique_ptr<net::io_context>> makeLoops(int n) {
        std::vector<std::unique_ptr<net::io_context>> out;
        for (int i = 0; i < n; ++i) out.push_back(std::make_unique<net::io_context>(1));
        return out;
    }
    net::io_context& nextLoop() { return *loops[nextIndex++ % loops.size()]; }

    void accept();
    void logAnswer(const HttpRequest& r, int status, double ms) const;

    HttpOptions options;
    LogLine log;
    HttpHandler& handler;
    ConnectionLimits limits;
    std::vector<std::unique_ptr<net::io_context>> loops;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keepRunning;
    std::size_t nextIndex = 0;  // only the accepting loop's thread moves it
    tcp::acceptor acceptor;
    net::steady_timer acceptPause;
    bool toldOutOfFiles = false;
    net::thread_pool workers;
};

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(HttpServer::Impl& server, tcp::socket socket, std::string peer, bool exempt,
               bool admitted)
        : server_(server),
          stream_(std::move(socket)),
          peer_(std::move(peer)),
          exempt_(exempt),
          admitted_(admitted) {}
    ~Connection() {
        if (admitted_) server_.limits.release(peer_, exempt_);
    }

    void start() {
        net::dispatch(stream_.get_executor(),
                      [self = shared_from_this()] { self->awaitRequest(); });
    }

    // A connection over its address's share: it is told so, and closed at once. It counts
    // towards no limit, so it must not linger either.
    void refuseAtOnce() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            self->refuse(429, "too_many_connections",
                         "too many open connections from this address; close some", false);
        });
    }

  private:
    const HttpOptions& options() const { return server_.options; }

    // An idle connection waits for the first byte of its next request (unless a pipelined one
    // is read already); from then on the header deadline runs.
    void awaitRequest() {
        request_ = HttpRequest{};
        if (buffer_.size() > 0) return readHeader();
        buffer_.shrink_to_fit();  // an idle connection keeps no buffer
        stream_.expires_after(options().idleTimeout);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return;
                                    self->buffer_.commit(n);
                                    self->readHeader();
                                });
    }

    void readHeader() {
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        parser_->body_limit(kMaxBodyBytes);
        stream_.expires_after(options().headerTimeout);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->readFailed(ec);
                                    self->headerRead();
                                });
    }

    void headerRead() {
        const auto& h = parser_->get();
        request_.method = std::string(h.method_string());
        request_.target = std::string(h.target());
        for (const auto& field : h)
            request_.headers.emplace_back(lower(field.name_string()), std::string(field.value()));
        request_.path = decodedPath(request_.target);
        std::vector<std::string_view> forwarded;
        if (options().trustedProxies.any())
            for (const auto& field : h)
                if (beast::iequals(field.name_string(), "x-forwarded-for"))
                    forwarded.push_back(field.value());
        request_.client = options().trustedProxies.clientOf(peer_, forwarded);
        if (request_.target.size() > kTargetLimit)
            return refuse(414, "bad_request", "the request cannot be read");
        if (parser_->is_done()) return dispatchRequest();
        // A client that asks first is told to go on; a body over the limit was refused already
        // by its Content-Length.
        if (beast::iequals(h[http::field::expect], "100-continue")) {
            stream_.expires_after(options().writeTimeout);
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            net::async_write(stream_, net::buffer(kContinue, sizeof kContinue - 1),
                             [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                 if (!ec) self->readBody();
                             });
            return;
        }
        readBody();
    }

    void readBody() {
        stream_.expires_after(options().bodyTimeout);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->readFailed(ec);
                             self->dispatchRequest();
                         });
    }

    void readFailed(beast::error_code ec) {
        // The client went away, or kept the connection past a deadline: nothing to answer.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == net::error::connection_reset || ec == net::error::eof ||
            ec == net::error::operation_aborted || ec == http::error::partial_message)
            return;
        if (ec == http::error::body_limit)
            return refuse(413, "body_too_large", "the request body is over 1 MiB");
        refuse(400, "bad_request", "the request cannot be read");
    }

    void dispatchRequest() {
        auto& req = parser_->get();
        keepAlive_ = req.keep_alive();
        head_ = req.method() == http::verb::head;
        request_.query = queryParameters(request_.target);
        request_.body = std::move(req.body());
        parser_.reset();
        started_ = Clock::now();
        std::optional<HttpAnswer> atOnce;
        guarded([&] { atOnce = server_.handler.answerAtOnce(request_); }, atOnce);
        if (atOnce) {
            if (atOnce->afterwards) net::post(server_.workers, std::move(atOnce->afterwards));
            return respond(std::move(*atOnce));
        }
        // The store may keep it waiting: a worker takes it, and the answer comes back to this
        // connection's own loop.
        net::post(server_.workers, [self = shared_from_this()] {
            std::optional<HttpAnswer> answer;
            self->guarded([&] { answer = self->server_.handler.answer(self->request_); }, answer);
            net::post(self->stream_.get_executor(), [self, answer = std::move(answer)]() mutable {
                self->respond(std::move(*answer));
            });
        });
    }

    // Runs `work`; when it throws, the cause goes to the log (never to the client) and
    // `answer` becomes a 500.
    template <typename Work>
    void guarded(Work&& work, std::optional<HttpAnswer>& answer) {
        try {
            work();
            return;
        } catch (const std::exception& e) {
            if (server_.log)
                server_.log(utcNow() + " error " + logSafe(request_.method) + " " +
                            logSafe(request_.path) + " failed: " + logSafe(e.what()));
        }
        answer = server_.handler.refusal(request_, 500, "internal_error",
                                         "the service could not answer; try again");
    }

    // Answers what could be read of a request that cannot be served, and closes (after
    // reading on for a moment, when `drain`).
    void refuse(int status, const std::string& code, const std::string& message,
                bool drain = true) {
        parser_.reset();
        keepAlive_ = false;
        head_ = false;
        draining_ = drain;
        started_ = Clock::now();
        respond(server_.handler.refusal(request_, status, code, message));
    }

    void respond(HttpAnswer answer) {
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
        if (server_.options.metrics)
            server_.options.metrics->request(answer.route, answer.status, ms / 1000);
        if (server_.options.logRequests && server_.log && !request_.method.empty())
            server_.logAnswer(request_, answer.status, ms);
        response_ = {};
        response_.version(11);
        response_.result(unsigned(answer.status));
        if (!answer.contentType.empty())
            response_.set(http::field::content_type, answer.contentType);
        for (auto& [name, value] : answer.headers) response_.insert(name, value);
        // The body is sent from where it is: a page held in memory is shared by every reader
        // and never copied; any other body is the connection's until written.
        sharedBody_ = std::move(answer.sharedBody);
        ownBody_ = std::move(answer.body);
        const std::string& body = sharedBody_ ? *sharedBody_ : ownBody_;
        if (head_) {
            // The same headers as the GET, without its body.
            response_.set(http::field::content_length, std::to_string(body.size()));
        } else {
            response_.body() = {body.data(), body.size()};
            response_.prepare_payload();
        }
        response_.keep_alive(keepAlive_);
        stream_.expires_after(options().writeTimeout);
        http::async_write(
            stream_, response_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->written(ec); });
    }

    void written(beast::error_code ec) {
        if (ec) return;
        response_ = {};  // a kept-alive connection holds no answer while it waits
        sharedBody_.reset();
        ownBody_ = std::string();
        if (keepAlive_) return awaitRequest();
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        if (draining_) {
            drainUntil_ = Clock::now() + kDrainTime;
            drain();
        }
    }

    void drain() {
        buffer_.clear();
        if (drained_ >= kDrainBytes || Clock::now() >= drainUntil_) return;
        stream_.expires_at(drainUntil_);
        stream_.async_read_some(buffer_.prepare(64 * 1024),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return;
                                    self->drained_ += n;
                                    self->drain();
                                });
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::span_body<const char>> response_;
    std::string ownBody_;
    std::shared_ptr<const std::string> sharedBody_;
    HttpRequest request_;
    std::string peer_;
    bool exempt_, admitted_;
    bool keepAlive_ = true, head_ = false, draining_ = false;
    std::size_t drained_ = 0;
    Clock::time_point started_, drainUntil_;
};

}  // namespace

void HttpServer::Impl::logAnswer(const HttpRequest& r, int status, double ms) const {
    char line[1024];
    // A path of kilobytes says no more in the log than its first few hundred bytes.
    std::string path = logSafe(std::string_view(r.path).substr(0, 256));
    std::snprintf(line, sizeof line, "%s info %s %s %d %.3f ms %s", utcNow().c_str(),
                  logSafe(r.method).c_str(), path.c_str(), status, ms,
                  logSafe(r.client.empty() ? "-" : r.client).c_str());
    log(line);
}

void HttpServer::Impl::accept() {
    acceptor.async_accept(nextLoop(), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors (or memory): the queue waits in the kernel until some close.
            if (!toldOutOfFiles && log) {
                log(utcNow() + " warning cannot take a connection: " + ec.message());
                toldOutOfFiles = true;
            }
            acceptPause.expires_after(std::chrono::milliseconds(50));
            acceptPause.async_wait([this](beast::error_code e) {
                if (!e) accept();
            });
            return;
        }
        toldOutOfFiles = false;
        beast::error_code peerError;
        tcp::endpoint remote = socket.remote_endpoint(peerError);
        if (!peerError) {
            std::string peer = addressText(remote);
            bool exempt = options.trustedProxies.trusts(peer);
            socket.set_option(tcp::no_delay(true), peerError);
            switch (limits.admit(peer, exempt)) {
                case ConnectionLimits::Verdict::Admitted:
                    std::make_shared<Connection>(*this, std::move(socket), peer, exempt, true)
                        ->start();
                    break;
                case ConnectionLimits::Verdict::AddressFull:
                    std::make_shared<Connection>(*this, std::move(socket), peer, exempt, false)
                        ->refuseAtOnce();
                    break;
                case ConnectionLimits::Verdict::ServerFull:
                    break;  // closed at once: answering would take what is short
            }
        }
        accept();
    });
}

HttpServer::HttpServer(LeaderboardService& service, HttpOptions options, LogLine log)
    : ownHandler_(std::make_unique<ServiceRoutes>(service, options.cors, options.metrics)),
      impl_(std::make_unique<Impl>(*ownHandler_, std::move(options), std::move(log))) {}

HttpServer::HttpServer(HttpHandler& handler, HttpOptions options, LogLine log)
    : impl_(std::make_unique<Impl>(handler, std::move(options), std::move(log))) {}

HttpServer::~HttpServer() {
    stop();
    // Workers finish what they hold before the handler and the connections go.
    impl_->workers.join();
}

bool HttpServer::bind() {
    Impl& s = *impl_;
    beast::error_code ec;
    tcp::resolver resolver(*s.loops[0]);
    auto found = resolver.resolve(s.options.host, std::to_string(s.options.port),
                                  tcp::resolver::numeric_service, ec);
    if (!ec && !found.empty()) {
        tcp::endpoint at = found.begin()->endpoint();
        s.acceptor.open(at.protocol(), ec);
        if (!ec) s.acceptor.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) s.acceptor.bind(at, ec);
        if (!ec) s.acceptor.listen(systemBacklog(), ec);
        if (!ec) port_ = s.acceptor.local_endpoint(ec).port();
    }
    if (ec || found.empty()) {
        if (s.log)
            s.log(utcNow() + " error cannot listen on " + s.options.host + ":" +
                  std::to_string(s.options.port) + (ec ? ": " + ec.message() : ""));
        port_ = -1;
        return false;
    }
    return true;
}

void HttpServer::serve() {
    Impl& s = *impl_;
    if (!s.acceptor.is_open()) return;
    net::post(*s.loops[0], [&s] { s.accept(); });
    std::vector<std::thread> others;
    for (std::size_t i = 1; i < s.loops.size(); ++i)
        others.emplace_back([&s, i] { s.loops[i]->run(); });
    s.loops[0]->run();
    for (std::thread& t : others) t.join();
}

void HttpServer::stop() {
    for (auto& loop : impl_->loops) loop->stop();
}

std::size_t HttpServer::connections() const {
    return impl_->limits.open();
}

}  // namespace qv::server
