/*
 * Turns a fetch's outcome into GBK text for the window. A whole answer becomes a sentence naming
 * its HTTP status. Any other outcome becomes the Chinese words for its fault kind, followed by the
 * English reason in full-width parentheses.
 */
#include "web/fault_words.h"

#include "text/gbk.h"

namespace miyoutong {

namespace {

// None and Other share the generic words; FetchFailureGbk returns before calling this for None.
const char* ChineseWords(FetchFault fault) {
    switch (fault) {
        case FetchFault::Refused:
            return "无法连接到服务器";
        case FetchFault::NotResolved:
            return "找不到服务器的地址";
        case FetchFault::TimedOut:
            return "服务器在时限内没有应答";
        case FetchFault::Reset:
            return "连接被服务器断开";
        case FetchFault::CutShort:
            return "服务器的应答不完整";
        case FetchFault::None:
        case FetchFault::Other:
            break;
    }
    return "未能取得";
}

}  // namespace

std::string FetchFailureGbk(FetchFault fault, long status, const std::string& words) {
    if (fault == FetchFault::None) {
        return Gbk("服务器回答了 HTTP 状态 " + std::to_string(status));
    }
    return Gbk(std::string(ChineseWords(fault)) + "（") + Utf8ToGbk(words) + Gbk("）");
}

}  // namespace miyoutong
