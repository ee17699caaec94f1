#include "app/notice_text.h"

namespace lk {

std::string NoticeLine(const Notice& notice) {
    return notice.text.empty() ? std::string() : "larkspur: " + notice.text;
}

}  // namespace lk
