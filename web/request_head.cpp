/*
 * Completes a request's header text by appending, in this order, an Accept, Referer and
 * Accept-Language line when absent, then form type and length lines for a request with data.
 */
#include "web/request_head.h"

#include "text/text.h"

namespace miyoutong {

namespace {

constexpr std::string_view kDefaultAcceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
constexpr std::string_view kDefaultLanguageLine = "Accept-Language: zh-cn\r\n";
constexpr std::string_view kFormContentLine = "Content-Type: application/x-www-form-urlencoded\r\n";

}  // namespace

// The match ignores case, so "post" comes back as "post"; any other method, empty included,
// becomes GET.
std::string MethodByRule(std::string_view method) {
    if (AsciiUpper(method) == "POST") {
        return std::string(method);
    }
    return "GET";
}

std::string RequestHeaderText(std::string_view headers, std::string_view url,
                              std::string_view method, std::string_view postData) {
    std::string text(headers);
    // Presence is a case-insensitive search anywhere in the text for the name plus colon and
    // space, so a match inside another line also counts.
    if (FindTextNoCase(text, "Accept: ") == -1) {
        text += kDefaultAcceptLine;
    }
    if (FindTextNoCase(text, "Referer: ") == -1) {
        text += "Referer: ";
        text += url;
        text += "\r\n";
    }
    if (FindTextNoCase(text, "Accept-Language: ") == -1) {
        text += kDefaultLanguageLine;
    }
    // The method is compared exactly, so "post" with data "a=1&b=2" also gets both lines, ending
    // "Content-Length: 7".
    if (method != "GET" && !postData.empty()) {
        text += kFormContentLine;
        text += "Content-Length: " + DecimalText(static_cast<long long>(postData.size())) + "\r\n";
    }
    return text;
}

}  // namespace miyoutong
