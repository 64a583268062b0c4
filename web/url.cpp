/*
 * Splits a URL into host, port and object path, each recomputed from one host-and-port slice, with
 * text positions counted from 1 and -1 meaning not found.
 */
#include "web/url.h"

#include "text/text.h"

namespace miyoutong {

namespace {

constexpr std::string_view kScheme = "http://";
constexpr std::string_view kDefaultPortText = "80";

// The bytes between the scheme (when there is one) and the first "/" behind it.
std::string HostAndPort(std::string_view url) {
    const int schemeLength = static_cast<int>(kScheme.size());
    if (url.size() >= kScheme.size() && AsciiLower(url.substr(0, kScheme.size())) == kScheme) {
        const int slash = FindText(url, "/", schemeLength + 1);
        if (slash != -1) {
            return Mid(url, schemeLength + 1, slash - schemeLength - 1);
        }
        return std::string(url.substr(kScheme.size()));
    }
    // Without a scheme the slice runs from the first byte to the first slash.
    const int slash = FindText(url, "/");
    if (slash != -1) {
        return Mid(url, 1, slash - 1);
    }
    return std::string(url);
}

// ASCII capitals to small letters, stepping over double-byte characters so that a trail byte
// in the range "A".."Z" ("丄" is 81 41) keeps its character intact.
std::string LowerAsciiLetters(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto byte = static_cast<unsigned char>(out[i]);
        if (IsGbkLeadByte(byte)) {
            ++i;
        } else if (byte >= 'A' && byte <= 'Z') {
            out[i] = static_cast<char>(byte - 'A' + 'a');
        }
    }
    return out;
}

}  // namespace

std::string UrlHost(std::string_view url) {
    std::string host = HostAndPort(url);
    // Only the text before the first colon is kept, so the example host becomes "example.com".
    const int colon = FindText(host, ":");
    if (colon != -1) {
        host = Mid(host, 1, colon - 1);
    }
    return LowerAsciiLetters(host);
}

int UrlPort(std::string_view url) {
    const std::string hostAndPort = HostAndPort(url);
    const int colon = FindText(hostAndPort, ":");
    if (colon == -1) {
        return TextToInt(kDefaultPortText);
    }
    // The text after the colon, "8080" in the example; a URL without a colon gets 80.
    return TextToInt(std::string_view(hostAndPort).substr(static_cast<std::size_t>(colon)));
}

std::string UrlObject(std::string_view url) {
    const std::string host = UrlHost(url);
    // The lowered host is found again in the URL ignoring case; the path runs from the first slash
    // behind it, slash included, and no slash gives "/".
    const int hostPosition = FindTextNoCase(url, host);
    const int slash = FindText(url, "/", hostPosition == -1 ? 1 : hostPosition);
    if (slash == -1) {
        return "/";
    }
    return std::string(url.substr(static_cast<std::size_t>(slash - 1)));
}

}  // namespace miyoutong
