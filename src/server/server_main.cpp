// quorvane-server: the online leaderboard service.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/checked_number.hpp"
#include "server/http_server.hpp"
#include "server/leaderboard_service.hpp"
#include "server/metrics.hpp"
#include "server/open_files.hpp"
#include "server/service_routes.hpp"
#include "server/store_url.hpp"
#include "server/usable_cores.hpp"
#include "server/verifier_pool.hpp"

namespace {

// Held for a whole line, so that lines logged from different threads do not run into each other.
std::mutex logMutex;
void logLine(const std::string& line) {
    std::lock_guard lock(logMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Every number flag is checked the way the game checks its own: finite and in its range.
// (CLI11's own range checks let "nan" through.)
CLI::Validator inRange(double lo, double hi) {
    // CLI11 takes an empty string as "accepted" and any other text as the error to show. The
    // bounds are captured by value because the validator is called during parsing, long after
    // inRange() has returned.
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            if (qv::readReal(text, lo, hi)) return {};
            return "expected a number " + qv::rangeText(lo, hi) + ", not \"" + text + "\"";
        },
        "", "in range");
}

// "HOST:PORT" into the options; false when it is not one.
bool readListen(const std::string& text, qv::server::HttpOptions& http) {
    // The last colon parts host from port, since an IPv6 host has colons of its own: "[::1]:8080"
    // splits before "8080".
    auto colon = text.rfind(':');
    try {
        if (colon == std::string::npos) return false;
        http.host = text.substr(0, colon);
        // "[::1]:8080": the brackets only keep the port apart.
        if (http.host.size() > 1 && http.host.front() == '[' && http.host.back() == ']')
            http.host = http.host.substr(1, http.host.size() - 2);
        // stoi stops at the first character that is no digit and reports how far it got. For
        // "host:80x" it reads 80 with used = 2, but 3 characters follow the colon, so the text is
        // refused. Port 0 passes and means any free port.
        std::size_t used = 0;
        http.port = std::stoi(text.substr(colon + 1), &used);
        return !http.host.empty() && used == text.size() - colon - 1 && http.port >= 0 &&
               http.port <= 65535;
    } catch (const std::exception&) {
        // stoi throws when no number follows the colon ("host:") and when the number does not fit
        // an int. The host may already be written by then, so the options are not to be used after
        // false.
        return false;
    }
}

}  // namespace

// Runs in a fixed order: read the flags, check every setting, open the stores, block the stop
// signals, bind the ports, start the threads, then serve until stopped and shut down step by step.
// Returns 2 for a bad setting or a store that cannot be opened, 1 when a port cannot be bound, and
// 0 after help or a normal stop.
int main(int argc, char** argv) {
    using namespace qv::server;
    // CLI11 looks at an option's environment variable only when the flag is not on the command
    // line, so the flag wins. The checks below apply to a value from either source.
    CLI::App app{
        "quorvane-server: the Quorvane leaderboard service. Every score is re-played "
        "from its recording before it counts.\nEach flag can also be set by the "
        "environment variable named after it. Redis's password, if it has one, comes "
        "from QUORVANE_REDIS_PASSWORD."};
    std::string listen = "127.0.0.1:8080", storeUrl, pageStoreUrl, secretFile, logLevel = "info";
    std::int64_t tokenTtl = 86400;
    double rateLimit = 20;
    // Depends on the machine, which is why the help text describes this default in words.
    int verifiers = usableCores();
    int pageCacheMs = 100;
    // The replay limit of 20000 ms lies below the reclaim time of 30000 ms, so a slow replay is
    // ended before its submission may be handed to another verifier. Keep that order when changing
    // either one.
    int verifyTimeoutMs = 20000, reclaimAfterMs = 30000, httpThreads = 64;
    // The flag accepts 0 to 64 only, so -1 can come only from leaving it out. It then stands for
    // the rule that looks at the replicas connected to the primary.
    int minReplicas = -1;
    std::int64_t maxQueued = ServiceLimits::kDefaultMaxQueued;
    std::string metricsListen;
    int ioThreads = 0;
    std::vector<std::string> trustedProxies;
    // Taken from a default HttpOptions, so the flag's default follows that struct's and is written
    // in one place.
    std::size_t maxPerAddress = HttpOptions{}.maxConnectionsPerAddress;
    bool allowFastGames = false;
    app.add_option("--listen", listen,
                   "address and port to serve on, HOST:PORT (port 0: any free one)")
        ->envname("QUORVANE_LISTEN")
        ->capture_default_str();
    // The one option that must be given; its environment variable satisfies required() as well.
    app.add_option("--store", storeUrl,
                   "where scores live: sqlite:PATH (one server), redis://HOST:PORT[/DB], or "
                   "redis-sentinel://HOST:PORT[,HOST:PORT...]/MASTER to follow the primary the "
                   "Sentinels name")
        ->envname("QUORVANE_STORE")
        ->required();
    app.add_option("--min-replicas", minReplicas,
                   "Redis replicas that must hold a write before it is answered, else 503 "
                   "(default: 1 while the primary has replicas connected, else 0)")
        ->envname("QUORVANE_MIN_REPLICAS")
        ->check(inRange(0, 64));
    app.add_option("--page-store", pageStoreUrl,
                   "read leaderboard pages from this store instead, a Redis replica of --store "
                   "(redis://HOST:PORT)")
        ->envname("QUORVANE_PAGE_STORE");
    app.add_option("--secret-file", secretFile,
                   "file holding the token signing secret (at least 32 bytes); else the "
                   "environment variable QUORVANE_SECRET holds the secret itself")
        ->envname("QUORVANE_SECRET_FILE");
    // The default of 86400 seconds is one day, and the upper bound of 31536000 is 365 of them.
    app.add_option("--token-ttl", tokenTtl, "seconds a session token stays good")
        ->envname("QUORVANE_TOKEN_TTL")
        ->check(inRange(1, 31536000))
        ->capture_default_str();
    app.add_option("--rate-limit", rateLimit,
                   "requests a second allowed from one player and from one address (0: no limit)")
        ->envname("QUORVANE_RATE_LIMIT")
        ->check(inRange(0, 1e6))
        ->capture_default_str();
    app.add_option("--page-cache-ms", pageCacheMs,
                   "how long a leaderboard page is served from memory before it is read again "
                   "(0: read the store every time)")
        ->envname("QUORVANE_PAGE_CACHE_MS")
        ->check(inRange(0, 3600000))
        ->capture_default_str();
    app.add_option("--verifiers", verifiers,
                   "verifier threads re-playing submitted games (default: one per core it may "
                   "run on; 0: leave verification to other servers on the same queue)")
        ->envname("QUORVANE_VERIFIERS")
        ->check(inRange(0, 1024));
    app.add_option("--verify-timeout-ms", verifyTimeoutMs,
                   "longest wall time one replay may take (keep it below --reclaim-after-ms)")
        ->envname("QUORVANE_VERIFY_TIMEOUT_MS")
        ->check(inRange(1, 3600000))
        ->capture_default_str();
    app.add_option("--reclaim-after-ms", reclaimAfterMs,
                   "a submission a verifier took and left unfinished this long (it crashed or "
                   "hangs) goes to another verifier; after 3 tries it is rejected")
        ->envname("QUORVANE_RECLAIM_AFTER_MS")
        ->check(inRange(1, 86400000))
        ->capture_default_str();
    app.add_option("--max-queued", maxQueued,
                   "submissions that may wait for verification at once; past it the service "
                   "answers 503 with Retry-After (each player has at most one waiting)")
        ->envname("QUORVANE_MAX_QUEUED")
        ->check(inRange(1, 10000000))
        ->capture_default_str();
    app.add_flag("--allow-fast-games", allowFastGames,
                 "for tests and simulations only: take a game's score even if less time passed "
                 "since its ticket than the game lasted")
        ->envname("QUORVANE_ALLOW_FAST_GAMES");
    app.add_option("--http-threads", httpThreads,
                   "threads answering requests that reach the store (a connection holds none "
                   "while it waits for its client)")
        ->envname("QUORVANE_HTTP_THREADS")
        ->check(inRange(1, 1024))
        ->capture_default_str();
    app.add_option(
           "--io-threads", ioThreads,
           "threads reading and writing connections (0: one per core it may run on, at most 8)")
        ->envname("QUORVANE_IO_THREADS")
        ->check(inRange(0, 256))
        ->capture_default_str();
    std::vector<std::string> allowOrigins;
    // The delimiter lets one value hold several origins: "a,b" becomes two entries, from the flag
    // or from the environment variable.
    app.add_option("--allow-origin", allowOrigins,
                   "a web page's origin whose browser may call the service, such as "
                   "https://game.example.org (repeat it or separate them with commas; "
                   "default: none)")
        ->envname("QUORVANE_ALLOW_ORIGIN")
        ->delimiter(',');
    app.add_option("--trusted-proxy", trustedProxies,
                   "a load balancer's address or block (CIDR, such as 10.0.0.0/8) whose "
                   "X-Forwarded-For names the client; repeat it or separate them with commas "
                   "(default: none, every client is the address it connects from)")
        ->envname("QUORVANE_TRUSTED_PROXY")
        ->delimiter(',');
    app.add_option("--max-connections-per-address", maxPerAddress,
                   "connections one address may hold open at once (0: no bound; trusted "
                   "proxies have none)")
        ->envname("QUORVANE_MAX_CONNECTIONS_PER_ADDRESS")
        ->check(inRange(0, 10000000))
        ->capture_default_str();
    app.add_option("--metrics-listen", metricsListen,
                   "serve GET /metrics (Prometheus text) on this HOST:PORT of its own, never the "
                   "public one (default: off)")
        ->envname("QUORVANE_METRICS_LISTEN");
    app.add_option("--log-level", logLevel, "info: a line per request; warning: only problems")
        ->envname("QUORVANE_LOG_LEVEL")
        ->check(CLI::IsMember({"info", "warning"}))
        ->capture_default_str();
    // Asking for help also leaves parse() by an exception. app.exit() prints the help or the error
    // and returns its code, which is 0 for help; every other code is turned into 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help exits 0; every bad flag or value exits 2, as the game's own command line does.
        return app.exit(e) == 0 ? 0 : 2;
    }

    // The result holds either the secret (index 0) or the text of an error (index 1). getenv gives
    // null when the variable is not set, and that null is passed on as it is.
    auto secret = loadSecret(secretFile, std::getenv("QUORVANE_SECRET"));
    if (secret.index() == 1) {
        std::fprintf(stderr, "quorvane-server: error: %s\n", std::get<1>(secret).c_str());
        return 2;
    }
    // Kept in a variable of its own because two places need it: the token signer here and the
    // leaderboard service further down.
    const std::string secretText = std::get<0>(std::move(secret));
    // Either a signer or an error text. The signer stays inside this variant until the service
    // takes it, so a refused secret ends the program before any store is opened.
    auto signer = TokenSigner::make(secretText, tokenTtl);
    if (auto* error = std::get_if<std::string>(&signer)) {
        std::fprintf(stderr, "quorvane-server: error: %s\n", error->c_str());
        return 2;
    }
    HttpOptions http;
    if (!readListen(listen, http)) {
        std::fprintf(stderr, "quorvane-server: error: --listen: \"%s\" is not HOST:PORT\n",
                     listen.c_str());
        return 2;
    }
    // Separate options for the metrics port. The proxies, origins, connection bound and thread
    // flags below are set on the public options only.
    HttpOptions metricsHttp;
    if (!metricsListen.empty() && !readListen(metricsListen, metricsHttp)) {
        std::fprintf(stderr, "quorvane-server: error: --metrics-listen: \"%s\" is not HOST:PORT\n",
                     metricsListen.c_str());
        return 2;
    }
    // Two ports of 0 are allowed even on the same host, because each server is then given a free
    // port of its own.
    if (!metricsListen.empty() && metricsHttp.host == http.host && metricsHttp.port == http.port &&
        http.port != 0) {
        std::fprintf(stderr,
                     "quorvane-server: error: --metrics-listen must not be the public --listen "
                     "address\n");
        return 2;
    }
    auto proxies = TrustedProxies::make(trustedProxies);
    if (auto* error = std::get_if<std::string>(&proxies)) {
        std::fprintf(stderr, "quorvane-server: error: --trusted-proxy: %s\n", error->c_str());
        return 2;
    }
    http.trustedProxies = std::get<TrustedProxies>(std::move(proxies));
    http.maxConnectionsPerAddress = maxPerAddress;
    // The check returns an error text or nothing, and comes before the policy is built from the
    // same list.
    if (auto error = CorsPolicy::check(allowOrigins)) {
        std::fprintf(stderr, "quorvane-server: error: --allow-origin: %s\n", error->c_str());
        return 2;
    }
    http.cors = CorsPolicy(allowOrigins);
    http.threads = httpThreads;
    http.ioThreads = ioThreads;
    // Also decides further down whether the verifier pool gets a log function: with "warning" it
    // gets an empty one.
    http.logRequests = logLevel == "info";

    // Redis's password only from the environment: a flag would show it to everyone on the
    // machine in the process list.
    // Made before the store, which counts the fail-overs it follows there.
    Metrics metrics(ServiceRoutes::routeNames());
    StoreOptions storeOptions{reclaimAfterMs, "", minReplicas, false, logLine, true};
    // Holds a reference to the metrics. Locals are destroyed in reverse order, so the store,
    // declared later, is gone before the metrics are.
    storeOptions.failedOver = [&metrics] { metrics.failover(); };
    // An unset variable gives null, which must not be assigned to a string; the password then
    // stays empty.
    if (const char* password = std::getenv("QUORVANE_REDIS_PASSWORD"))
        storeOptions.redisPassword = password;
    auto opened = openStore(storeUrl, storeOptions);
    if (auto* error = std::get_if<std::string>(&opened)) {
        std::fprintf(stderr, "quorvane-server: error: --store: %s\n", error->c_str());
        return 2;
    }
    auto store = std::get<std::unique_ptr<qv::ranking::Store>>(std::move(opened));
    std::unique_ptr<qv::ranking::Store> pageStore;
    if (!pageStoreUrl.empty()) {
        // A copy, so the replica gets the same password and timings as the main store; only the
        // settings changed below differ. It must be taken after the password is filled in.
        StoreOptions replicaOptions = storeOptions;
        replicaOptions.readOnly = true;
        replicaOptions.exclusive = false;
        replicaOptions.failedOver = nullptr;  // the primary's moves are counted once, above
        // The prefix tells the replica's lines from the main store's, which use the same log.
        replicaOptions.log = [](const std::string& line) { logLine("page " + line); };
        auto replica = openStore(pageStoreUrl, replicaOptions);
        if (auto* error = std::get_if<std::string>(&replica)) {
            std::fprintf(stderr, "quorvane-server: error: --page-store: %s\n", error->c_str());
            return 2;
        }
        pageStore = std::get<std::unique_ptr<qv::ranking::Store>>(std::move(replica));
    }

    // Signals are taken by one thread, which stops the server; every other thread blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits the mask of the thread that creates it, so this must come before the
    // server, verifier and waiter threads start. A blocked signal stays pending, so a SIGTERM that
    // arrives during the rest of the setup is still there when the waiter calls sigwait().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection its client has closed would otherwise kill the process; with the
    // signal ignored the write fails with EPIPE instead.
    signal(SIGPIPE, SIG_IGN);

    // Every connection is a descriptor: as many as the system lets this process have.
    std::size_t openFiles = raiseOpenFilesLimit();
    if (!metricsListen.empty()) http.metrics = &metrics;

    LeaderboardService service(*store, std::get<TokenSigner>(std::move(signer)),
                               ServiceLimits{rateLimit, pageCacheMs, maxQueued, allowFastGames},
                               secretText);
    // Set before serve() runs, so the first request already finds it. Without --page-store the
    // pointer is null and nothing is set.
    if (pageStore) service.setPageStore(*pageStore);
    HttpServer server(service, http, logLine);
    if (!server.bind()) return 1;
    MetricsRoutes metricsRoutes(metrics);
    std::unique_ptr<HttpServer> metricsServer;
    std::thread metricsThread;
    if (!metricsListen.empty()) {
        // The function runs at each scrape, on the metrics server's threads, and refers to the
        // public server. That server therefore has to outlive them, which the join at the end of
        // main ensures.
        metrics.gauge("http_connections", "Connections open on the public port.",
                      [&server] { return double(server.connections()); });
        // NaN while the store does not answer: a scrape still gets every other figure.
        metrics.gauge("verify_queue_depth",
                      "Submissions waiting for their verdict, those being verified included.",
                      [&store] {
                          try {
                              return double(store->queued());
                          } catch (const qv::ranking::StoreUnavailable&) {
                              return std::numeric_limits<double>::quiet_NaN();
                          }
                      });
        // Fixed here whatever --log-level, --http-threads and --io-threads say, so regular scrapes
        // leave no line per request.
        metricsHttp.logRequests = false;
        metricsHttp.threads = 2;
        metricsHttp.ioThreads = 1;
        metricsServer = std::make_unique<HttpServer>(metricsRoutes, metricsHttp, logLine);
        // Bound before any std::thread of main is running: returning while one is still joinable
        // would end the process through std::terminate.
        if (!metricsServer->bind()) return 1;
        // serve() blocks until stop(), and the main thread is needed for the public server.
        metricsThread = std::thread([&] { metricsServer->serve(); });
    }
    // Starts after both ports are bound, so a server that cannot listen takes no submissions off
    // the queue. The metrics pointer is null when no metrics port was asked for.
    VerifierPool pool(*store, verifiers,
                      qv::ranking::VerifyLimits{qv::ranking::kMaxReplaySteps,
                                                std::chrono::milliseconds(verifyTimeoutMs), true},
                      http.logRequests ? VerifierPool::LogLine(logLine) : VerifierPool::LogLine(),
                      metricsServer ? &metrics : nullptr);
    // Takes one signal and then ends. It starts once both servers are bound, and metricsServer is
    // not assigned again after this, so reading it from this thread needs no lock.
    std::thread signalWaiter([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
        if (metricsServer) metricsServer->stop();
    });
    logLine("quorvane-server listening on " + http.host + ":" + std::to_string(server.port()) +
            " with " + std::to_string(verifiers) + " verifiers, store " +
            storeUrl.substr(0, storeUrl.find(':')) +
            (allowOrigins.empty()
                 ? std::string()
                 : ", web pages of " + std::to_string(allowOrigins.size()) + " origins") +
            ", up to " + std::to_string(openFiles) + " open files" +
            (metricsServer
                 ? ", metrics on " + metricsHttp.host + ":" + std::to_string(metricsServer->port())
                 : std::string()));
    if (allowFastGames)
        logLine(
            "fast games allowed (--allow-fast-games): a score is taken however soon after its "
            "ticket it arrives; not for a public leaderboard");
    std::fflush(stderr);
    // Blocks until something calls stop(), normally the signal waiter; all that follows is the
    // shutdown.
    server.serve();
    // Verifiers waiting for a submission give up at once instead of at their next look.
    store->stopClaims();
    // Comes after stopClaims(), so that no verifier is still blocked in a claim when the pool is
    // told to stop. The store must still exist here, as the pool works on it.
    pool.stop();
    // After a signal the waiter stops this server too. Stopping it here covers a public server
    // that ended for another reason, where the join would otherwise wait without end.
    if (metricsServer) {
        metricsServer->stop();
        metricsThread.join();
    }
    // The waiter may still be waiting if the server stopped for another reason.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    // The waiter calls stop() on both servers after it wakes, so it has to finish before main
    // returns and destroys them.
    signalWaiter.join();
    return 0;
}
