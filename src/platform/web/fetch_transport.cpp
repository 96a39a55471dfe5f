#include "platform/web/fetch_transport.hpp"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/backend/service_session.hpp"
#include "platform/backend/service_wire.hpp"

namespace qv::web {

namespace {

// An answer larger than this is not a leaderboard page: it counts as no answer.
constexpr int kMaxAnswerBytes = 4 << 20;

struct Transfer {
    BackendRequest request;
    WireRequest wire;
    std::string where;  // "GET http://host/v1/leaderboard", for reports
    // A sign-in of the transport's own after the service said the session ended; its answer
    // only renews the token.
    bool renewal = false;
};

// Query values as a URL carries them: letters, digits and "-._~" as they are, every other byte
// as %XX.
std::string percentEncoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

// The request goes to the browser's fetch at once. The page's own cookies are never sent
// (credentials omitted: the token travels in its header), a redirect is an error rather than a
// detour, no cache answers in place of the service, and the page's address is not told. The
// answer comes back through qv_web_fetch_answered with the text on the heap (the game frees
// it); at the time-out the request is abandoned and answered with an error.
// clang-format off
EM_JS(void, qv_web_fetch_start, (unsigned serial, const char* method, const char* url,
                                 const char* token, const char* body, int hasBody,
                                 double timeoutMs, int maxBytes), {
    const headers = { 'Accept': 'application/json' };
    const tokenText = UTF8ToString(token);
    if (tokenText) headers['Authorization'] = 'Bearer ' + tokenText;
    const init = { method: UTF8ToString(method), headers: headers, mode: 'cors',
                   credentials: 'omit', cache: 'no-store', redirect: 'error',
                   referrerPolicy: 'no-referrer' };
    if (hasBody) {
        headers['Content-Type'] = 'application/json';
        init.body = UTF8ToString(body);
    }
    const abort = typeof AbortController === 'function' ? new AbortController() : null;
    if (abort) init.signal = abort.signal;
    let answered = false;
    function onHeap(text) {
        const size = lengthBytesUTF8(text) + 1;
        const at = _malloc(size);
        stringToUTF8(text, at, size);
        return at;
    }
    function answer(status, text, error, retryAfter) {
        if (answered) return;
        answered = true;
        clearTimeout(timer);
        _qv_web_fetch_answered(serial, status, onHeap(text), onHeap(error), retryAfter || 0);
    }
    // A busy service says when to come back: seconds, or a date.
    function secondsToWait(response) {
        const after = (response.headers.get('Retry-After') || '').trim();
        if (/^[0-9]+$/.test(after)) return Number(after);
        const at = Date.parse(after);
        return isNaN(at) ? 0 : Math.max(0, (at - Date.now()) / 1000);
    }
    const timer = setTimeout(() => {
        answer(0, "", 'no answer within ' + timeoutMs / 1000 + ' s');
        if (abort) abort.abort();
    }, timeoutMs);
    fetch(UTF8ToString(url), init)
        .then((response) => response.text().then((text) => {
            if (text.length > maxBytes) answer(0, "", 'the answer is too long');
            else answer(response.status, text, "", secondsToWait(response));
        }))
        // A service that does not allow this page (no CORS answer) looks the same as none.
        .catch((e) => answer(0, "", 'no answer (' + ((e && e.message) || String(e)) +
                                        '), or the service does not allow this page'));
});
// clang-format on

struct FetchTransport::Impl {
    FetchTransportSettings settings;
    std::map<unsigned, Transfer> running;
    std::vector<BackendAnswer> ready;  // answered, waiting for the next poll
    ServiceSession session;

    void start(Transfer t);
    void finished(unsigned serial, long status, const std::string& body, const std::string& error,
                  double retryAfter);

    // A sign-in of the transport's own, when the session wants one renewed.
    void renewIfDue() {
        std::optional<BackendRequest> signIn = session.renewalToSend();
        if (!signIn) return;
        Transfer t;
        t.renewal = true;
        t.request = std::move(*signIn);
        t.wire = wireRequest(t.request);
        start(std::move(t));
    }
};

namespace {

// Which transport each request in the browser belongs to; a transport that is gone takes its
// requests out, and their late answers are dropped.
std::map<unsigned, FetchTransport::Impl*> owners;
unsigned nextSerial = 1;

}  // namespace

void FetchTransport::Impl::start(Transfer t) {
    std::string url = settings.baseUrl + t.wire.path;
    for (std::size_t i = 0; i < t.wire.query.size(); ++i)
        url += (i == 0 ? "?" : "&") + percentEncoded(t.wire.query[i].first) + "=" +
               percentEncoded(t.wire.query[i].second);
    t.where = t.wire.method + " " + settings.baseUrl + t.wire.path;
    unsigned serial = nextSerial++;
    bool hasBody = t.wire.method != "GET";
    std::string method = t.wire.method, body = t.wire.body;
    running.emplace(serial, std::move(t));
    owners[serial] = this;
    qv_web_fetch_start(serial, method.c_str(), url.c_str(), session.token().c_str(), body.c_str(),
                       hasBody ? 1 : 0, settings.timeoutSeconds * 1000, kMaxAnswerBytes);
}

void FetchTransport::Impl::finished(unsigned serial, long status, const std::string& body,
                                    const std::string& error, double retryAfter) {
    auto it = running.find(serial);
    if (it == running.end()) return;
    Transfer t = std::move(it->second);
    running.erase(it);
    BackendAnswer a;
    if (!error.empty()) {
        a = unreachableAnswer(t.request.id, t.where + ": " + error);
    } else {
        a = session.answer(t.request, status, body, t.where);
        // The game waits at least as long as a busy service asked before it asks again.
        if (!a.ok && retryAfter > 0) a.error.retryAfter = retryAfter;
    }
    if (t.renewal)
        session.renewalEnded();
    else
        ready.push_back(std::move(a));
    renewIfDue();
}

FetchTransport::FetchTransport(FetchTransportSettings settings) : impl_(std::make_unique<Impl>()) {
    while (!settings.baseUrl.empty() && settings.baseUrl.back() == '/') settings.baseUrl.pop_back();
    impl_->settings = std::move(settings);
}

FetchTransport::~FetchTransport() {
    for (auto& [serial, transfer] : impl_->running) owners.erase(serial);
}

void FetchTransport::send(BackendRequest r) {
    Transfer t;
    t.wire = wireRequest(r);
    if (auto held = impl_->session.holdBack(r, t.wire, impl_->settings.baseUrl)) {
        impl_->ready.push_back(std::move(*held));
        impl_->renewIfDue();
        return;
    }
    t.request = std::move(r);
    impl_->start(std::move(t));
}

void FetchTransport::poll(std::vector<BackendAnswer>& answers) {
    for (BackendAnswer& a : impl_->ready) answers.push_back(std::move(a));
    impl_->ready.clear();
}

// A renewal counts too, as on the desktop.
std::size_t FetchTransport::inFlight() const {
    return impl_->running.size();
}

}  // namespace qv::web

// From the page, when the browser has the answer: the status and text of the service's
// answer (and the seconds its Retry-After asks to wait, or 0), or an error for a request that
// got none. Both texts were made on the heap for us.
extern "C" EMSCRIPTEN_KEEPALIVE void qv_web_fetch_answered(unsigned serial, int status, char* body,
                                                           char* error, double retryAfter) {
    std::string bodyText = body ? body : "", errorText = error ? error : "";
    std::free(body);
    std::free(error);
    auto it = qv::web::owners.find(serial);
    if (it == qv::web::owners.end()) return;
    qv::web::FetchTransport::Impl* owner = it->second;
    qv::web::owners.erase(it);
    owner->finished(serial, status, bodyText, errorText, retryAfter);
}
