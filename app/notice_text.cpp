#include "app/notice_text.h"

namespace lk {

std::string NoticeLine(const Notice& notice) {
    return notice.text.empty() ? std::string() : "larkspur: " + notice.text;
}

std::string TooltipWords(const Notice& notice) {
    return notice.phase == Notice::Phase::kOver ? std::string() : notice.text;
}

}  // namespace lk
