// The HTTP transport as the open internet uses it: pipelined and kept-alive requests, bodies in
// any framing and of any size, clients that send slowly or not at all, many connections from
// one address, load balancers in front, and what the log and the metrics make of it all.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/services/temp_folder.hpp"
#include "ranking/sqlite_store.hpp"
#include "server/client_address.hpp"
#include "server/metrics.hpp"
#include "server/open_files.hpp"
#include "server/raw_connection.hpp"
#include "server/request_text.hpp"
#include "server/server_fixtures.hpp"
#include "server/service_rig.hpp"

namespace qv::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Each header in `headers` must bring its own CRLF, because the blank line that ends the head is
// appended straight after them.
std::string request(const std::string& method, const std::string& target,
                    const std::string& headers = "", const std::string& body = "") {
    std::string out = method + " " + target + " HTTP/1.1\r\nHost: quorvane\r\n" + headers;
    // A POST or PUT states its length even when the body is empty, so such a request says
    // "Content-Length: 0" instead of leaving its framing open.
    if (!body.empty() || method == "POST" || method == "PUT")
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

// Parsing is told not to throw. A JSON object without an "error" member gives "", which is how the
// table of cases below marks a success.
std::string errorOf(const RawConnection::Answer& a) {
    return json::parse(a.body, nullptr, false).value("error", "");
}

// Frames `body` as a single chunk with its size in hex: 64 KiB becomes "10000", CRLF, the data,
// CRLF. The closing zero chunk is left to the caller, so a body can be built from several pieces
// or left unfinished. An empty `body` would itself come out as that closing chunk.
std::string chunked(const std::string& body) {
    // A 64-bit size needs at most 16 hex digits, and with CRLF and the terminator that is 19
    // bytes.
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", body.size());
    return size + body + "\r\n";
}

const std::string kSignInBody = json{{"install_secret", secretFor("dev-1")}}.dump();

TEST(HttpTransport, PipelinedRequestsAreAnsweredInOrderAndTheConnectionStaysOpen) {
    ServiceRig rig;
    RawConnection c(rig.http->port());
    ASSERT_TRUE(c.connected());
    // Four requests in one write: each answer in the order asked, HEAD without its body.
    ASSERT_TRUE(
        c.send(request("GET", "/health/live") + request("GET", "/v1/leaderboard?statistic=Kills") +
               request("POST", "/v1/sign-in", "Content-Type: application/json\r\n", kSignInBody) +
               request("HEAD", "/health/ready")));
    // The reads must follow the order of the requests above, since nothing in an answer says which
    // request it belongs to.
    auto live = c.read();
    EXPECT_EQ(live.status, 200);
    EXPECT_EQ(json::parse(live.body)["status"], "ok");
    auto board = c.read();
    EXPECT_EQ(board.status, 404);
    EXPECT_EQ(errorOf(board), "unknown_statistic");
    auto signIn = c.read();
    EXPECT_EQ(signIn.status, 200);
    // Parsing without exceptions turns a malformed body into a failed expectation here instead of
    // a thrown error.
    EXPECT_TRUE(json::parse(signIn.body, nullptr, false).contains("token"));
    // A HEAD answer states a length but no bytes follow it. The second argument tells the reader
    // so, as it would otherwise wait for a body that never comes.
    auto head = c.read(5s, true);
    EXPECT_EQ(head.status, 200);
    // 15 is the length of {"status":"ok"}.
    EXPECT_EQ(head.headers["content-length"], "15");  // the GET's body, not sent
    // The same connection takes the next one.
    ASSERT_TRUE(c.send(request("GET", "/health")));
    EXPECT_EQ(c.read().status, 200);
    // A request that asks for the end gets its answer, then the close.
    ASSERT_TRUE(c.send(request("GET", "/health", "Connection: close\r\n")));
    EXPECT_EQ(c.read().status, 200);
    EXPECT_TRUE(c.closedWithin(5s));
}

TEST(HttpTransport, RequestsTheServiceCannotTakeGetTheirOwnErrors) {
    ServiceRig rig;
    // Inside this test `json` is this header string and hides the file's alias for nlohmann::json.
    const std::string json = "Content-Type: application/json\r\n";
    const std::string bigChunk = chunked(std::string(64 * 1024, 'a'));
    // Sixteen chunks make exactly 1 MiB, so the seventeenth is the one that passes the limit. No
    // closing chunk is added: the refusal has to come while the body is still unfinished.
    std::string overLimit;
    for (int i = 0; i < 17; ++i) overLimit += bigChunk;  // 1 MiB and 64 KiB
    // The split after 10 bytes falls inside the member's name, {"install_ in the first chunk and
    // the rest in the second, so the sign-in succeeds only if the chunks are joined before the
    // JSON is parsed.
    const std::string chunkedSignIn =
        "POST /v1/sign-in HTTP/1.1\r\nHost: q\r\n" + json + "Transfer-Encoding: chunked\r\n\r\n" +
        chunked(kSignInBody.substr(0, 10)) + chunked(kSignInBody.substr(10)) + "0\r\n\r\n";
    // One row is the raw bytes sent and the answer expected. `what` labels failures, and the check
    // on closing below also compares it, so rewording the row for the unknown method changes what
    // is checked.
    struct Case {
        const char* what;
        std::string bytes;
        int status;
        const char* error;  // "" for a success
    } cases[] = {
        {"a chunked sign-in", chunkedSignIn, 200, ""},
        {"a form body",
         request("POST", "/v1/sign-in", "Content-Type: application/x-www-form-urlencoded\r\n",
                 "a=b"),
         415, "not_json"},
        {"a form body with its charset",
         request("PUT", "/v1/display-name",
                 "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n", "a=b"),
         415, "not_json"},
        {"a multipart form",
         request("POST", "/v1/sign-in", "Content-Type: multipart/form-data; boundary=x\r\n",
                 "--x--"),
         415, "not_json"},
        {"a Content-Length over 1 MiB, body not sent",
         "POST /v1/sign-in HTTP/1.1\r\nHost: q\r\nContent-Length: 2000000\r\n\r\n", 413,
         "body_too_large"},
        {"the same asking to go on first",
         "POST /v1/sign-in HTTP/1.1\r\nHost: q\r\nContent-Length: 2000000\r\nExpect: "
         "100-continue\r\n\r\n",
         413, "body_too_large"},
        {"a chunked body over 1 MiB",
         "POST /v1/sign-in HTTP/1.1\r\nHost: q\r\nTransfer-Encoding: chunked\r\n\r\n" + overLimit,
         413, "body_too_large"},
        {"a chunk size that is not a number",
         "POST /v1/sign-in HTTP/1.1\r\nHost: q\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400,
         "bad_request"},
        {"a Content-Length that is not a number",
         "POST /v1/sign-in HTTP/1.1\r\nHost: q\r\nContent-Length: ten\r\n\r\n", 400, "bad_request"},
        {"a method HTTP has not", request("BREW", "/health"), 400, "bad_request"},
        {"a method the path does not take", request("DELETE", "/v1/leaderboard"), 404, "not_found"},
        {"a path of 9 KiB", request("GET", "/health?" + std::string(9 * 1024, 'a')), 414,
         "bad_request"},
        {"a line that is not HTTP", "hello\r\n\r\n", 400, "bad_request"},
    };
    for (const Case& c : cases) {
        // Every case gets a new connection, because several of them end with the server closing
        // it.
        RawConnection conn(rig.http->port());
        ASSERT_TRUE(conn.connected());
        // The result of the send is not checked: the server may answer and close before it has
        // taken all of an oversized body, and the answer is what counts.
        conn.send(c.bytes);
        auto a = conn.read();
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
        EXPECT_EQ(errorOf(a), c.error) << c.what;
        // What cannot be read leaves the connection in no state to go on.
        bool unreadable = c.status == 413 || c.status == 414 ||
                          (c.status == 400 && std::string(c.what) != "a method HTTP has not");
        // With 413, 414 and the malformed requests the server can't tell where the next request
        // would begin, so it has to announce the close. BREW is a well-formed request with an
        // unknown method, so its end is known and it is left out. For the other rows nothing is
        // claimed about the connection.
        if (unreadable) {
            EXPECT_EQ(a.headers["connection"], "close") << c.what;
        }
    }
}

// Reads the VmHWM line of Linux's /proc status, the highest resident size the process has had so
// far. Returns 0 if the file or the line is not there.
std::size_t peakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // The number follows the six characters of "VmHWM:". stoull skips the blanks before it and
    // stops at the unit after it.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6));
    return 0;
}

// The server program itself, so that its own peak memory can be read.
struct ServerProgram {
    // `prepare` sees the store's file before the server opens it (and holds it alone).
    explicit ServerProgram(const std::vector<std::string>& extra = {},
                           const std::function<void(const std::string& db)>& prepare = {}) {
        // The secret and whatever `prepare` puts in the store must be on disk before the process
        // starts, since the command line below names both files.
        std::ofstream(folder / "secret") << kSecret;
        if (prepare) prepare((folder / "board.db").string());
        port = freeLoopbackPort();
        std::vector<std::string> argv{QV_SERVER_BINARY,
                                      "--listen",
                                      "127.0.0.1:" + std::to_string(port),
                                      "--store",
                                      "sqlite:" + (folder / "board.db").string(),
                                      "--secret-file",
                                      (folder / "secret").string(),
                                      "--verifiers",
                                      "0",
                                      "--rate-limit",
                                      "0"};
        // Extra arguments go after the fixed ones, as the metrics test does to add its second
        // port.
        argv.insert(argv.end(), extra.begin(), extra.end());
        process = std::make_unique<ChildProcess>(argv, folder / "server.log");
        // A constructor can't use ASSERT, so the outcome is kept in `started`, and each test
        // asserts it and prints the log on failure.
        started = waitForPort(port);
    }
    // Waits for the program to end before the members are destroyed, so that it isn't still
    // writing to its log or store when the folder goes.
    ~ServerProgram() {
        process->kill(SIGTERM);
        process->wait();
    }
    std::string log() const { return readFile(folder / "server.log"); }
    // Declared first and so destroyed last, after the process whose files it holds.
    TempFolder folder;
    int port = 0;
    bool started = false;
    std::unique_ptr<ChildProcess> process;
};

// Streams an endless JSON string at a separate server process and compares that process's peak
// memory before and after. With the server in this process, the client's own buffers would be
// counted too.
TEST(HttpTransport, AChunkedBodyOf100MiBIsRefusedWithoutTheServerGrowing) {
    ServerProgram server;
    ASSERT_TRUE(server.started) << server.log();
    std::size_t before = peakResidentKiB(server.process->pid());
    RawConnection c(server.port);
    ASSERT_TRUE(
        c.send("POST /v1/sign-in HTTP/1.1\r\nHost: q\r\nContent-Type: "
               "application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
               chunked("{\"install_secret\":\"")));
    // The opening chunk began a string that these pieces only lengthen. The body is thus plausible
    // JSON of the right content type for as long as it lasts, and only its size can be the reason
    // for a refusal.
    const std::string piece = chunked(std::string(64 * 1024, 'a'));
    std::size_t sent = 0;
    // Up to 100 MiB, stopping once the server has answered or stops taking it.
    for (int i = 0; i < 1600 && !c.readable(); ++i) {
        // A send that fails or stalls for 2 seconds ends the loop without failing the test,
        // because the server may stop reading once it has refused. The answer is still read below.
        if (!c.send(piece, 2s)) break;
        // This counts bytes on the wire: 65,545 for each piece, the 65,536 of data plus 9 of chunk
        // framing.
        sent += piece.size();
    }
    auto a = c.read();
    EXPECT_EQ(a.status, 413);
    EXPECT_EQ(errorOf(a), "body_too_large");
    // What the client got out before it saw the answer: the limit, what the server reads and
    // drops before it closes (4 MiB), and what the two sockets' buffers hold on the way.
    EXPECT_LT(sent, std::size_t(32) << 20) << "the server read on past the limit";
    std::size_t after = peakResidentKiB(server.process->pid());
    // The figure is a high-water mark, so a buffer that was filled and then freed would still
    // show. Holding the whole body would add about 100 MiB, well over the 32 MiB allowed here.
    EXPECT_LT(after, before + 32 * 1024) << before << " KiB before, " << after << " KiB after";
}

TEST(HttpTransport, SlowSendersAndIdleConnectionsHoldNothingAndAreClosedAtTheirDeadlines) {
    server::raiseOpenFilesLimit();  // hundreds of connections, both ends in this process
    ServiceRig::Options o;
    // The deadlines are short so that the test ends soon, and two threads are few enough that
    // stalled connections would use them up at once if each one held a thread.
    o.tuneHttp = [](server::HttpOptions& h) {
        h.headerTimeout = 300ms;
        h.bodyTimeout = 300ms;
        h.idleTimeout = 600ms;
        h.threads = 2;
    };
    ServiceRig rig(o);
    int port = rig.http->port();
    std::vector<std::unique_ptr<RawConnection>> slowHeaders, slowBodies, idle;
    // From 50 addresses each, so no per-address share is what refuses them.
    auto from = [](int i) { return "127.0.1." + std::to_string(1 + i % 50); };
    for (int i = 0; i < 100; ++i) {
        slowHeaders.push_back(std::make_unique<RawConnection>(port, from(i)));
        // The blank line that ends the headers is never sent, so this connection can only run into
        // the header deadline.
        slowHeaders.back()->send("GET /health HTTP/1.1\r\nHost: q\r\n");
        slowBodies.push_back(std::make_unique<RawConnection>(port, from(i)));
        // The headers are complete but only 9 of the promised 100 bytes follow, which leaves the
        // request waiting on the body deadline.
        slowBodies.back()->send(
            "POST /v1/sign-in HTTP/1.1\r\nHost: q\r\nContent-Length: "
            "100\r\n\r\n{\"install");
    }
    for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<RawConnection>(port, from(i)));
    // Two workers, 500 connections that send nothing useful: a real request is answered.
    EXPECT_EQ(rig.get("/health").status, 200);
    EXPECT_EQ(rig.post("/v1/sign-in", {{"install_secret", secretFor("probe")}}).status, 200);
    // A connection that answered a request and then waits is closed at its idle deadline too.
    RawConnection kept(port, "127.0.1.200");
    kept.send(request("GET", "/health/live"));
    EXPECT_EQ(kept.read().status, 200);
    // Counts the connections left open instead of checking each one, so a failure gives one
    // message with a number and not hundreds.
    int open = 0;
    for (auto* group : {&slowHeaders, &slowBodies, &idle})
        for (auto& c : *group) open += c->closedWithin(5s) ? 0 : 1;
    EXPECT_EQ(open, 0) << "connections the server kept past their deadlines";
    EXPECT_TRUE(kept.closedWithin(5s));
}

TEST(HttpTransport, OneAddressHoldsAtMostItsShareOfConnections) {
    ServiceRig::Options o;
    o.tuneHttp = [](server::HttpOptions& h) { h.maxConnectionsPerAddress = 3; };
    ServiceRig rig(o);
    int port = rig.http->port();
    std::vector<std::unique_ptr<RawConnection>> held;
    // Each connection is used for a full request and answer, which proves that the server has
    // accepted and counted it before the fourth one arrives.
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(port, "127.0.2.1"));
        held.back()->send(request("GET", "/health/live"));
        EXPECT_EQ(held.back()->read().status, 200);
    }
    RawConnection fourth(port, "127.0.2.1");
    // Nothing was sent on this connection: the refusal comes for connecting at all, not in answer
    // to a request.
    auto refused = fourth.read();
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(errorOf(refused), "too_many_connections");
    EXPECT_TRUE(fourth.closedWithin(5s));
    // Another address is not held to the first one's share.
    RawConnection other(port, "127.0.2.2");
    other.send(request("GET", "/health/live"));
    EXPECT_EQ(other.read().status, 200);
    // A connection that closes gives its place back.
    held.pop_back();
    int status = 0;
    // The server learns of the close a little after the client makes it, so the attempt is
    // repeated, with up to 100 pauses of 20 ms, about 2 seconds in all. Each refused attempt goes
    // out of scope before the next one, so attempts don't pile up.
    for (int i = 0; i < 100 && status != 200; ++i) {
        RawConnection again(port, "127.0.2.1");
        again.send(request("GET", "/health/live"));
        status = again.read().status;
        if (status != 200) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(status, 200);
}

TEST(HttpTransport, BehindATrustedBalancerEachClientIsCountedByItsOwnAddress) {
    ServiceRig::Options o;
    o.requestsPerSecond = 2;
    o.tuneHttp = [](server::HttpOptions& h) {
        h.trustedProxies =
            std::get<server::TrustedProxies>(server::TrustedProxies::make({"127.0.3.1/32", "::1"}));
        h.maxConnectionsPerAddress = 2;
    };
    ServiceRig rig(o);
    int port = rig.http->port();
    // Ten clients through the balancer, each over a connection of its own (more than its
    // share, which a balancer has none of), two requests each: within every client's limit.
    std::vector<std::unique_ptr<RawConnection>> viaBalancer;
    int refused = 0;
    for (int i = 0; i < 10; ++i) {
        viaBalancer.push_back(std::make_unique<RawConnection>(port, "127.0.3.1"));
        for (int k = 0; k < 2; ++k) {
            viaBalancer.back()->send(
                request("GET", "/health/live",
                        "X-Forwarded-For: 203.0.113." + std::to_string(i + 1) + ", 127.0.3.1\r\n"));
            viaBalancer.back()->send(
                request("GET", "/v1/leaderboard?statistic=High%20Score",
                        "X-Forwarded-For: 203.0.113." + std::to_string(i + 1) + "\r\n"));
            // Drops the answer to /health/live. The next read is the leaderboard's answer, the one
            // checked for a refusal.
            viaBalancer.back()->read();
            if (viaBalancer.back()->read().status == 429) ++refused;
        }
    }
    EXPECT_EQ(refused, 0);
    // Anyone else's X-Forwarded-For is not believed: a client cannot make itself many.
    RawConnection direct(port, "127.0.3.2");
    int directRefused = 0;
    for (int i = 0; i < 8; ++i) {
        direct.send(request("GET", "/v1/leaderboard?statistic=High%20Score",
                            "X-Forwarded-For: 198.51.100." + std::to_string(i) + "\r\n"));
        if (direct.read().status == 429) ++directRefused;
    }
    // Only some refusal is required: how many there are depends on how much time passes between
    // the requests.
    EXPECT_GT(directRefused, 0);
}

// A handler that fails on every request, on the connection's thread ("/now") or on a worker.
class FailingHandler : public server::HttpHandler {
  public:
    // Returning nullopt declines to answer on the spot and leaves the request to answer(), which
    // is how "/later" reaches the second kind of failure.
    std::optional<server::HttpAnswer> answerAtOnce(const server::HttpRequest& r) override {
        if (r.path == "/now") throw std::runtime_error("the cache's secret detail");
        return std::nullopt;
    }
    server::HttpAnswer answer(const server::HttpRequest&) override {
        throw std::runtime_error("the store's secret detail");
    }
    // Puts only the status and the code into the answer. The last argument is ignored, so any text
    // found in a body must have come through `code`.
    server::HttpAnswer refusal(const server::HttpRequest&, int status, const std::string& code,
                               const std::string&) override {
        server::HttpAnswer a;
        a.status = status;
        a.body = json{{"error", code}}.dump();
        return a;
    }
};

TEST(HttpTransport, AFailureInsideTheServiceIsA500WhoseCauseGoesOnlyToTheLog) {
    FailingHandler handler;
    // The log callback runs on the server's threads while this test runs on its own, so both take
    // this lock around `log`.
    std::mutex m;
    std::string log;
    server::HttpOptions options;
    // Port 0 lets the system choose a free port, which http.port() gives once bind() has
    // succeeded.
    options.port = 0;
    options.threads = 1;
    server::HttpServer http(handler, options, [&](const std::string& line) {
        std::lock_guard lock(m);
        log += line + "\n";
    });
    ASSERT_TRUE(http.bind());
    // serve() runs until stop(), so it needs a thread of its own. Keep ASSERTs out of the lines
    // between here and join(): an early return would destroy a joinable thread, and that ends the
    // whole test program.
    std::thread serving([&] { http.serve(); });
    RawConnection c(http.port());
    // Both kinds of failure, and the connection goes on after each.
    for (const char* path : {"/now", "/later", "/now"}) {
        c.send(request("GET", path));
        auto a = c.read();
        EXPECT_EQ(a.status, 500) << path;
        EXPECT_EQ(errorOf(a), "internal_error") << path;
        EXPECT_EQ(a.body.find("secret"), std::string::npos) << a.body;
        for (const auto& [name, value] : a.headers)
            EXPECT_EQ(value.find("secret"), std::string::npos) << name << ": " << value;
    }
    // stop() has to come before join(), which would otherwise wait forever for serve() to return.
    http.stop();
    serving.join();
    std::lock_guard lock(m);
    EXPECT_NE(log.find("error GET /later failed: the store's secret detail"), std::string::npos)
        << log;
    EXPECT_NE(log.find("error GET /now failed: the cache's secret detail"), std::string::npos)
        << log;
}

TEST(ClientAddress, OnlyATrustedPeersForwardedForNamesTheClient) {
    auto proxies = std::get<server::TrustedProxies>(
        server::TrustedProxies::make({"10.0.0.0/8", "192.0.2.7", "2001:db8::/32"}));
    struct Case {
        const char* what;
        std::string peer;
        // One element for each X-Forwarded-For header, in the order received. An element may
        // itself hold a comma-separated list.
        std::vector<std::string_view> forwarded;
        std::string client;
    } cases[] = {
        {"an untrusted peer's header is ignored", "198.51.100.1", {"203.0.113.9"}, "198.51.100.1"},
        {"a trusted peer without the header", "10.1.2.3", {}, "10.1.2.3"},
        {"one balancer", "10.1.2.3", {"203.0.113.9"}, "203.0.113.9"},
        {"the client's own made-up entries before it",
         "10.1.2.3",
         {"1.1.1.1, 2.2.2.2, 203.0.113.9"},
         "203.0.113.9"},
        {"two balancers, the nearest last", "10.1.2.3", {"203.0.113.9, 192.0.2.7"}, "203.0.113.9"},
        {"two headers read as one list", "10.1.2.3", {"203.0.113.9", "10.9.9.9"}, "203.0.113.9"},
        {"an entry with a port", "10.1.2.3", {"203.0.113.9:51234"}, "203.0.113.9"},
        {"IPv6 in brackets with a port", "10.1.2.3", {"[2001:db9::5]:443"}, "2001:db9::5"},
        {"garbage stops at the last trusted hop",
         "10.1.2.3",
         {"203.0.113.9, not-an-address"},
         "10.1.2.3"},
        {"an IPv6 balancer", "2001:db8::1", {"203.0.113.9"}, "203.0.113.9"},
        {"IPv4 mapped into IPv6", "::ffff:10.0.0.1", {"203.0.113.9"}, "203.0.113.9"},
        {"only balancers: the farthest", "10.1.2.3", {"10.4.4.4"}, "10.4.4.4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proxies.clientOf(c.peer, c.forwarded), c.client) << c.what;
    // make() reports a bad entry by returning text instead of a list. Here are prefixes past the
    // 32 bits of IPv4 and the 128 of IPv6, an address of three parts, a host name and a slash with
    // no number after it.
    for (const char* bad : {"10.0.0.0/33", "10.0.0/8", "example.org", "::/129", "10.0.0.0/", ""})
        EXPECT_TRUE(std::holds_alternative<std::string>(server::TrustedProxies::make({bad})))
            << bad;
}

TEST(RequestText, PathsAndQueriesAreDecodedAndLogTextIsEscaped) {
    // %61 is "a", and the query is cut off before decoding, so its %41 leaves no trace in the
    // path.
    EXPECT_EQ(server::decodedPath("/he%61lth?x=%41"), "/health");
    EXPECT_EQ(server::decodedPath("/a%zz%4"), "/a%zz%4");  // not an escape: kept
    // Covers the odd forms in one query: "+" for a space, an empty piece between two "&", a name
    // without "=", and %26. That last one must be decoded after the split, or it would act as a
    // separator instead of being the value "&".
    auto q = server::queryParameters("/v1/leaderboard?statistic=High+Score&&max=5&start&x=%26");
    EXPECT_EQ(q.find("statistic")->second, "High Score");
    EXPECT_EQ(q.find("max")->second, "5");
    EXPECT_EQ(q.find("start")->second, "");
    EXPECT_EQ(q.find("x")->second, "&");
    // The empty piece between the two "&" adds no parameter, which leaves statistic, max, start
    // and x.
    EXPECT_EQ(q.size(), 4u);
    // The backslash is escaped as well, so a literal "\x0a" sent by a client can't be mistaken for
    // an escaped newline. Bytes above ASCII are escaped one at a time, so the two bytes of "é"
    // give two escapes.
    EXPECT_EQ(server::logSafe("/v1/\nfake line\\\x1b[31m\xc3\xa9"),
              "/v1/\\x0afake line\\x5c\\x1b[31m\\xc3\\xa9");
    // What a client sends reaches the log as one line of its own.
    std::mutex m;
    std::vector<std::string> lines;
    ServiceRig::Options o;
    o.log = [&](const std::string& line) {
        std::lock_guard lock(m);
        lines.push_back(line);
    };
    ServiceRig rig(o);
    // The line is written before the answer goes out.
    EXPECT_EQ(rig.get("/v1/%0a2027-01-01T00:00:00Z%20info%20GET%20/forged").status, 404);
    std::lock_guard lock(m);
    // An ASSERT, because lines[0] is read next and doesn't exist if nothing was logged.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("GET /v1/\\x0a2027-01-01T00:00:00Z info GET /forged 404"),
              std::string::npos)
        << lines[0];
}

TEST(Metrics, CountRequestsByRouteAndStatusOnAPortOfTheirOwn) {
    int metricsPort = freeLoopbackPort();
    // A submission left waiting by a server before; this one has no verifiers to take it.
    ServerProgram server({"--metrics-listen", "127.0.0.1:" + std::to_string(metricsPort)},
                         [](const std::string& db) {
                             std::string error;
                             // The store lives only until this function returns, so it is closed
                             // again before the server opens the same file.
                             auto store = ranking::SqliteStore::open(db, error, 30000, false);
                             ASSERT_TRUE(store) << error;
                             // ServerProgram starts with "--verifiers 0", so this entry stays
                             // queued and accounts for the queue depth of 1 expected below.
                             store->enqueue("waiting-player", "High Score", 1200, "{}");
                         });
    ASSERT_TRUE(server.started) << server.log();
    ASSERT_TRUE(waitForPort(metricsPort)) << server.log();
    httplib::Client pub("127.0.0.1", server.port), scrape("127.0.0.1", metricsPort);
    for (int i = 0; i < 3; ++i) pub.Get("/health");
    pub.Get("/v1/nothing");
    // This request must come before the scrape: with /v1/nothing it makes up the two 404s counted
    // under "other". Paths that are not known routes share that label.
    auto onPublic = pub.Get("/metrics");
    ASSERT_TRUE(onPublic);
    EXPECT_EQ(onPublic->status, 404);  // never on the public port
    auto m = scrape.Get("/metrics");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->status, 200);
    const std::string& t = m->body;
    // Each expected line ends in its newline, so the whole number has to match: "3" can't be
    // satisfied by the start of "30".
    for (const char* line : {
             "quorvane_http_requests_total{route=\"/health\",status=\"200\"} 3\n",
             "quorvane_http_requests_total{route=\"other\",status=\"404\"} 2\n",
             "quorvane_http_request_duration_seconds_count{route=\"/health\"} 3\n",
             "quorvane_http_request_duration_seconds_bucket{route=\"/health\",le=\"+Inf\"} 3\n",
             "quorvane_verifications_total{verdict=\"verified\"} 0\n",
             "quorvane_store_errors_total{by=\"request\"} 0\n",
             "# TYPE quorvane_http_connections gauge\n",
             "quorvane_verify_queue_depth 1\n",
             "quorvane_store_failovers_total 0\n",
         })
        EXPECT_NE(t.find(line), std::string::npos) << line << "in:\n" << t;
    auto other = scrape.Get("/v1/leaderboard?statistic=High%20Score");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);  // the metrics port serves nothing else
}

TEST(Metrics, HistogramsAreCumulativeAndVerdictsCounted) {
    // "/a" is the only route given here, so the request for "/elsewhere" is counted as "other".
    server::Metrics m({"/a"});
    // The three times for "/a" fall into different buckets, and each bucket also counts everything
    // below it. 0.0004 is within 0.0005, giving 1; 0.003 joins it at 0.005, giving 2; 20 is past
    // the 10 second bucket, which stays at 2, and appears only in +Inf, giving 3.
    m.request("/a", 200, 0.0004);
    m.request("/a", 200, 0.003);
    m.request("/a", 503, 20);
    m.request("/elsewhere", 404, 0.001);
    // Of the two verifications only the one of 0.02 seconds fits the 0.025 bucket, hence the 1
    // expected there, while the verdicts count one each.
    m.verification(0.02, true);
    m.verification(0.2, false);
    m.storeError("verifier");
    std::string t = m.text();
    for (const char* line : {
             "quorvane_http_requests_total{route=\"/a\",status=\"200\"} 2\n",
             "quorvane_http_requests_total{route=\"/a\",status=\"503\"} 1\n",
             "quorvane_http_requests_total{route=\"other\",status=\"404\"} 1\n",
             "quorvane_http_request_duration_seconds_bucket{route=\"/a\",le=\"0.0005\"} 1\n",
             "quorvane_http_request_duration_seconds_bucket{route=\"/a\",le=\"0.005\"} 2\n",
             "quorvane_http_request_duration_seconds_bucket{route=\"/a\",le=\"10\"} 2\n",
             "quorvane_http_request_duration_seconds_bucket{route=\"/a\",le=\"+Inf\"} 3\n",
             "quorvane_verifications_total{verdict=\"verified\"} 1\n",
             "quorvane_verifications_total{verdict=\"rejected\"} 1\n",
             "quorvane_verification_duration_seconds_bucket{le=\"0.025\"} 1\n",
             "quorvane_store_errors_total{by=\"verifier\"} 1\n",
         })
        EXPECT_NE(t.find(line), std::string::npos) << line << "in:\n" << t;
}

}  // namespace
}  // namespace qv::test
