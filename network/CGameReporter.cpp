#include "CGameReporter.h"

#include <curl/curl.h>

#include <mutex>

namespace {

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The answer is not read: the first bytes of a body end the transfer.
size_t DiscardBody(char*, size_t, size_t, void*) { return 0; }

}  // namespace

CGameReporter::CGameReporter(const ISettings& settingsStore, long connectMs, long totalMs)
    : settings(settingsStore), connectTimeoutMs(connectMs), totalTimeoutMs(totalMs) {
    // libcurl's global set-up is not thread-safe: do it once, before any report.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string CGameReporter::ServerBase(const std::string& setting) {
    std::string scheme = "http://";
    std::string rest = setting;
    for (const char* prefix : {"http://", "https://"}) {
        std::string p = prefix;
        if (rest.compare(0, p.size(), p) == 0) {
            scheme = p;
            rest = rest.substr(p.size());
        }
    }
    if (!rest.empty() && rest.back() == '/') rest.pop_back();

    size_t i = 0;
    if (!rest.empty() && rest[0] == '[') {  // an IPv6 address
        size_t close = rest.find(']');
        if (close == std::string::npos || close == 1) return "";
        for (size_t k = 1; k < close; ++k) {
            char c = rest[k];
            if (!(IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
                  c == '.')) {
                return "";
            }
        }
        i = close + 1;
    } else {
        while (i < rest.size() && IsHostChar(rest[i])) ++i;
        if (i == 0) return "";
    }
    if (i < rest.size()) {
        if (rest[i] != ':' || i + 1 == rest.size() || rest.size() - i - 1 > 5) return "";
        long port = 0;
        for (size_t k = i + 1; k < rest.size(); ++k) {
            if (!IsDigit(rest[k])) return "";
            port = port * 10 + (rest[k] - '0');
        }
        if (port < 1 || port > 65535) return "";
    }
    return scheme + rest;
}

std::string CGameReporter::ServerBase(const ISettings& settings) {
    std::string base = ServerBase(settings.GetString(LIST_SERVER, DEFAULT_LIST_SERVER));
    return base.empty() ? ServerBase(DEFAULT_LIST_SERVER) : base;
}

std::string CGameReporter::PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (IsHostChar(static_cast<char>(c)) || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string CGameReporter::ReportUrl(const std::string& base, const std::string& sessionName,
                                     int32_t tableCount, int32_t port) {
    return base + "/mivara/submitip.php?n=" + PercentEncode(sessionName) +
           "&mp=" + std::to_string(tableCount) + "&pp=" + std::to_string(port) + "&version=1.0";
}

std::string CGameReporter::OnlineGamesPageUrl(const ISettings& settings) {
    return ServerBase(settings) + "/index2.php?url=mivara/showgames&c=1";
}

void CGameReporter::ReportGame(const std::string& sessionName, int32_t tableCount, int32_t port) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return;
    std::string url = ReportUrl(ServerBase(settings), sessionName, tableCount, port);
    curl_slist* headers = curl_slist_append(nullptr, "Accept: */*");

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, USER_AGENT);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM: any thread
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
    // libcurl keeps no cache of answers, so nothing is written to one.

    curl_easy_perform(curl);  // the outcome does not matter: a lost report is only lost

    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
}
