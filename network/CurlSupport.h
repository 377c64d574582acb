#pragma once
#include <curl/curl.h>

#include <atomic>

// What every libcurl user of ours needs.
namespace CurlSupport {
// libcurl's global set-up is not thread-safe: done once, before the first transfer.
void InitOnce();
// Sets the progress callback that ends the transfer once `*abandon` is true (the owner is
// going away and must not wait for a slow server).
void AbandonWhen(CURL* curl, std::atomic<bool>* abandon);
}  // namespace CurlSupport
