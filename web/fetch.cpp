/*
 * Turns a URL and its options into an HttpRequest and runs one HttpExchange. It copies each
 * outcome the caller asked for through the option pointers, then returns the body. FetchText
 * converts that body to text; FetchBytes returns it unchanged.
 */
#include "web/fetch.h"

#include <utility>

#include "text/text.h"
#include "web/http_exchange.h"
#include "web/request_head.h"
#include "web/url.h"

namespace miyoutong {

namespace {

// 1024 is the 1023 bytes of header text promised in fetch.h plus the terminating zero.
constexpr std::size_t kResponseHeaderBuffer = 1024;

// FetchText and FetchBytes differ only in how they hand the body back.
Bytes Fetch(const std::string& url, const FetchOptions& options) {
    HttpRequest request;
    request.host = UrlHost(url);
    request.port = UrlPort(url);
    request.method = MethodByRule(options.method);
    request.target = UrlObject(url);
    request.headerText = RequestHeaderText(options.headers, url, request.method, options.postData);
    // Every method but GET sends postData as the body, even when it is empty.
    if (request.method != "GET") {
        request.sendBody = true;
        request.body = options.postData;
    }
    request.proxy = options.proxy;

    HttpExchangeResult exchange = HttpExchange(request, options).Run();
    if (options.statusCode) {
        *options.statusCode = exchange.status;
    }
    if (options.complete) {
        *options.complete = exchange.complete;
    }
    if (options.failure) {
        *options.failure = std::move(exchange.failure);
    }
    if (options.fault) {
        *options.fault = exchange.fault;
    }
    // A block of 1023 bytes is handed back whole. One of 1024 bytes, or no final block at all,
    // gives 1024 blanks instead.
    if (options.responseHeaders && exchange.sent) {
        // The block and its terminating zero byte must fit the buffer; otherwise the buffer
        // keeps its blanks.
        const bool fits =
            exchange.headerBlock && exchange.headerBlock->size() < kResponseHeaderBuffer;
        *options.responseHeaders =
            fits ? std::move(*exchange.headerBlock) : std::string(kResponseHeaderBuffer, ' ');
    }
    // On failure this is empty or only the bytes that arrived; callers learn why only through the
    // out-parameters.
    return std::move(exchange.body);
}

}  // namespace

std::string FetchText(const std::string& url, const FetchOptions& options) {
    return BytesToText(Fetch(url, options));
}

Bytes FetchBytes(const std::string& url, const FetchOptions& options) {
    return Fetch(url, options);
}

}  // namespace miyoutong
