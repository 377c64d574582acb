/*
 * Guards libcurl's global set-up with a once flag, and ends a transfer through an atomic flag that
 * libcurl's progress callback polls.
 */
#include "CurlSupport.h"

#include <mutex>

namespace {
int AbortWhenAbandoned(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}
}  // namespace

void CurlSupport::InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void CurlSupport::AbandonWhen(CURL* curl, std::atomic<bool>* abandon) {
    // libcurl calls the progress callback only while this option is 0; its default is 1.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, abandon);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortWhenAbandoned);
}
