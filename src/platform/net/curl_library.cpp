/*
 * Loads libcurl at run time and fills a table with the addresses of its calls. loadCurlLibrary
 * runs open once; open loads the library, resolves each call through find and only then
 * initializes libcurl. The outcome is kept in statics, so a failure is remembered and later
 * callers get the same text without another try.
 */
#include "platform/net/curl_library.hpp"

#include <dlfcn.h>

#include <mutex>

namespace qv {

namespace {

// F is deduced from the table's member, so the untyped address from dlsym gets the signature
// declared in curl.h.
template <typename F>
bool find(void* handle, F& call, const char* name, std::string& error) {
    call = reinterpret_cast<F>(dlsym(handle, name));
    if (!call) error = std::string("libcurl has no ") + name;
    return call != nullptr;
}

bool open(CurlLibrary& c, std::string& error) {
    // The library of the package the game was built against (its soname has been 4 since 2006).
    void* h = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        // dlerror clears its message once read, so the one result is kept for both the test and
        // the text.
        const char* why = dlerror();
        error = std::string("cannot load libcurl: ") + (why ? why : "not found");
        return false;
    }
    // The chain stops at the first missing call, so `error` names that one and the members after
    // it stay null.
    const bool found = find(h, c.global_init, "curl_global_init", error) &&
                       find(h, c.easy_init, "curl_easy_init", error) &&
                       find(h, c.easy_setopt, "curl_easy_setopt", error) &&
                       find(h, c.easy_getinfo, "curl_easy_getinfo", error) &&
                       find(h, c.easy_cleanup, "curl_easy_cleanup", error) &&
                       find(h, c.easy_escape, "curl_easy_escape", error) &&
                       find(h, c.easy_strerror, "curl_easy_strerror", error) &&
                       find(h, c.free, "curl_free", error) &&
                       find(h, c.slist_append, "curl_slist_append", error) &&
                       find(h, c.slist_free_all, "curl_slist_free_all", error) &&
                       find(h, c.multi_init, "curl_multi_init", error) &&
                       find(h, c.multi_cleanup, "curl_multi_cleanup", error) &&
                       find(h, c.multi_add_handle, "curl_multi_add_handle", error) &&
                       find(h, c.multi_remove_handle, "curl_multi_remove_handle", error) &&
                       find(h, c.multi_perform, "curl_multi_perform", error) &&
                       find(h, c.multi_info_read, "curl_multi_info_read", error) &&
                       find(h, c.multi_poll, "curl_multi_poll", error);
    if (!found) {
        // The table may now hold addresses into an unloaded library, so it must not be handed out
        // after a false result.
        dlclose(h);
        return false;
    }
    if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = "libcurl did not start";
        return false;  // kept loaded: its initialization may have begun
    }
    return true;  // kept loaded for the rest of the process
}

}  // namespace

const CurlLibrary* loadCurlLibrary(std::string& error) {
    static CurlLibrary library;
    static std::string failure;
    static bool loaded = false;
    static std::once_flag once;
    // Threads that arrive during the first load wait here, so the statics are settled when they
    // are read below.
    std::call_once(once, [] { loaded = open(library, failure); });
    if (!loaded) error = failure;
    return loaded ? &library : nullptr;
}

}  // namespace qv
