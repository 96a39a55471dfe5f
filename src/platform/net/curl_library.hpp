#pragma once
#include <curl/curl.h>

#include <string>

namespace qv {

// The calls of libcurl the transport makes, looked up in the library when the first request
// goes out. Linked in, libcurl and its TLS, LDAP, Kerberos and SSH libraries cost every start
// (a window, a headless run, --help) milliseconds in the dynamic loader, and most runs never
// talk to a service.
struct CurlLibrary {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_escape) easy_escape = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
};

// libcurl, loaded and initialized once for the process; nullptr, with `error` saying why, when
// it cannot be (the library or one of its calls missing, or its initialization failed).
const CurlLibrary* loadCurlLibrary(std::string& error);

}  // namespace qv
