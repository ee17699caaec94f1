#include "platform/win32/busy_device_notice.h"

namespace lk {

void BusyDeviceNotice::OnOpenResult(FT_STATUS status) {
    const bool busy = status == FT_DEVICE_NOT_OPENED;
    if (busy == told_) {
        return;
    }
    told_ = busy;
    notices_.Report(busy ? Notice{NoticeKind::kPortCondition, kText, Notice::Phase::kBegun}
                         : Notice{NoticeKind::kPortCondition, "", Notice::Phase::kOver});
}

}  // namespace lk
