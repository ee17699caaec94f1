#pragma once
// What the emulated reader module is to do, as the test sets it in the environment:
//   LARKSPUR_FTD2XX_TAG       the ID of the one tag in the field, hexadecimal, most significant
//                             byte first; none when unset or empty
//   LARKSPUR_FTD2XX_PROTOCOL  "iso15693" (the default) or "second": the pass that sees the tag
//   LARKSPUR_FTD2XX_UNPLUGGED "1": no module is attached
//   LARKSPUR_FTD2XX_CONTROL   a file with lines NAME=VALUE of the three settings above (without
//                             the prefix: TAG=, PROTOCOL=, UNPLUGGED=), read again at every device
//                             count, so a running test can take the tag away or pull the module
//   LARKSPUR_FTD2XX_LOG       a file that gets one line per driver call (written out at the next
//                             device count, so never inside a tick): microseconds since the
//                             library was loaded, the ordinal and the status

#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace lk {

struct ModuleSettings {
    // Empty: no tag in the field.
    std::vector<BYTE> tagId;
    BYTE protocol = 0;
    bool unplugged = false;
};

// Applies one setting, NAME without the prefix; false, with `error` saying why, for a name or value
// it does not know.
bool ApplySetting(ModuleSettings& settings, std::string_view name, std::string_view value,
                  std::string& error);

}  // namespace lk
