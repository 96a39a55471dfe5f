#include "platform/net/http_transport.hpp"

#include <utility>

#include "platform/backend/service_session.hpp"
#include "platform/backend/service_wire.hpp"
#include "platform/net/curl_library.hpp"

namespace qv {

namespace {

// An answer larger than this is not a leaderboard page: the transfer stops.
constexpr std::size_t kMaxAnswerBytes = 4u << 20;

struct Transfer {
    BackendRequest request;
    WireRequest wire;
    std::string where;  // "GET http://host/v1/leaderboard", for reports
    std::string answer;
    bool tooLong = false;
    // A sign-in of the transport's own after the service said the session ended; its answer
    // only renews the token.
    bool renewal = false;
    curl_slist* headers = nullptr;
    CURL* easy = nullptr;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* context) {
    auto* t = static_cast<Transfer*>(context);
    std::size_t n = size * count;
    if (t->answer.size() + n > kMaxAnswerBytes) {
        t->tooLong = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    t->answer.append(data, n);
    return n;
}

std::string escaped(const CurlLibrary& curl, const std::string& text) {
    char* e = curl.easy_escape(nullptr, text.c_str(), int(text.size()));
    std::string out = e ? e : "";
    curl.free(e);
    return out;
}

}  // namespace

struct HttpTransport::Impl {
    HttpTransportSettings settings;
    // Both made with the first request.
    const CurlLibrary* curl = nullptr;
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> running;
    std::vector<BackendAnswer> ready;  // answered without waiting for the network
    ServiceSession session;

    void start(std::unique_ptr<Transfer> t) {
        std::string url = settings.baseUrl + t->wire.path;
        for (std::size_t i = 0; i < t->wire.query.size(); ++i)
            url += (i == 0 ? "?" : "&") + t->wire.query[i].first + "=" +
                   escaped(*curl, t->wire.query[i].second);
        t->where = t->wire.method + " " + settings.baseUrl + t->wire.path;
        CURL* e = curl->easy_init();
        if (!e) {
            ready.push_back(unreachableAnswer(t->request.id, t->where + ": cannot start"));
            return;
        }
        t->easy = e;
        curl->easy_setopt(e, CURLOPT_URL, url.c_str());
        curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, long(settings.timeoutSeconds * 1000));
        curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                          long(settings.connectTimeoutSeconds * 1000));
        curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
        curl->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl->easy_setopt(e, CURLOPT_PRIVATE, t.get());
        // The service's own address only: a redirect elsewhere is an error, not a detour, and
        // certificates are checked as libcurl does by default.
        curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl->easy_setopt(e, CURLOPT_USERAGENT, "quorvane");
        t->headers = curl->slist_append(t->headers, "Accept: application/json");
        if (!session.token().empty())
            t->headers = curl->slist_append(t->headers,
                                            ("Authorization: Bearer " + session.token()).c_str());
        if (t->wire.method != "GET") {
            t->headers = curl->slist_append(t->headers, "Content-Type: application/json");
            curl->easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->wire.method.c_str());
            curl->easy_setopt(e, CURLOPT_POSTFIELDS, t->wire.body.c_str());
            curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->wire.body.size()));
        }
        curl->easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        curl->multi_add_handle(multi, e);
        running.push_back(std::move(t));
    }

    BackendAnswer finish(Transfer& t, CURLcode code) {
        if (t.tooLong) return unreachableAnswer(t.request.id, t.where + ": the answer is too long");
        if (code != CURLE_OK)
            return unreachableAnswer(t.request.id, t.where + ": " + curl->easy_strerror(code));
        long status = 0;
        curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        BackendAnswer a = session.answer(t.request, status, t.answer, t.where);
        // A busy or resting service says when to come back (seconds, or a date libcurl turns
        // into seconds); the game waits at least that long before it asks again.
        curl_off_t after = 0;
        if (!a.ok && curl->easy_getinfo(t.easy, CURLINFO_RETRY_AFTER, &after) == CURLE_OK &&
            after > 0)
            a.error.retryAfter = double(after);
        return a;
    }

    // A sign-in of the transport's own, when the session wants one renewed.
    void renewIfDue() {
        std::optional<BackendRequest> signIn = session.renewalToSend();
        if (!signIn) return;
        auto t = std::make_unique<Transfer>();
        t->renewal = true;
        t->request = std::move(*signIn);
        t->wire = wireRequest(t->request);
        start(std::move(t));
    }

    // Moves every finished transfer's answer to `answers`.
    void drive(std::vector<BackendAnswer>& answers) {
        int still = 0;
        curl->multi_perform(multi, &still);
        int left = 0;
        while (CURLMsg* m = curl->multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl->easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
            BackendAnswer a = finish(*t, m->data.result);
            if (t->renewal)
                session.renewalEnded();
            else
                answers.push_back(std::move(a));
            release(*t);
            std::erase_if(running,
                          [t](const std::unique_ptr<Transfer>& r) { return r.get() == t; });
            renewIfDue();
        }
    }

    void release(Transfer& t) {
        curl->multi_remove_handle(multi, t.easy);
        curl->easy_cleanup(t.easy);
        curl->slist_free_all(t.headers);
        t.easy = nullptr;
        t.headers = nullptr;
    }
};

HttpTransport::HttpTransport(HttpTransportSettings settings) : impl_(std::make_unique<Impl>()) {
    while (!settings.baseUrl.empty() && settings.baseUrl.back() == '/') settings.baseUrl.pop_back();
    impl_->settings = std::move(settings);
}

HttpTransport::~HttpTransport() {
    if (!impl_->multi) return;
    for (auto& t : impl_->running) impl_->release(*t);
    impl_->curl->multi_cleanup(impl_->multi);
}

void HttpTransport::send(BackendRequest r) {
    auto t = std::make_unique<Transfer>();
    t->wire = wireRequest(r);
    if (auto held = impl_->session.holdBack(r, t->wire, impl_->settings.baseUrl)) {
        impl_->ready.push_back(std::move(*held));
        impl_->renewIfDue();
        return;
    }
    if (!impl_->multi) {
        std::string error;
        impl_->curl = loadCurlLibrary(error);
        if (impl_->curl) impl_->multi = impl_->curl->multi_init();
        if (!impl_->multi) {
            if (impl_->curl) error = "libcurl did not start";
            impl_->ready.push_back(unreachableAnswer(
                r.id,
                t->wire.method + " " + impl_->settings.baseUrl + t->wire.path + ": " + error));
            return;
        }
    }
    t->request = std::move(r);
    impl_->start(std::move(t));
    // Start connecting now rather than at the next frame.
    int still = 0;
    impl_->curl->multi_perform(impl_->multi, &still);
}

void HttpTransport::poll(std::vector<BackendAnswer>& answers) {
    for (BackendAnswer& a : impl_->ready) answers.push_back(std::move(a));
    impl_->ready.clear();
    if (!impl_->running.empty()) impl_->drive(answers);
}

// A renewal counts too: a headless run waits for it, so the request after it always has the
// new token.
std::size_t HttpTransport::inFlight() const {
    return impl_->running.size();
}

void HttpTransport::wait(double seconds) {
    if (impl_->running.empty()) return;
    int events = 0;
    impl_->curl->multi_poll(impl_->multi, nullptr, 0, int(seconds * 1000), &events);
    // Finished transfers wait for the next poll with the answers made without the network.
    impl_->drive(impl_->ready);
}

}  // namespace qv
