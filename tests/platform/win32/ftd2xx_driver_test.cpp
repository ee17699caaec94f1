#include "platform/win32/ftd2xx_driver.h"

#include <gtest/gtest.h>

#include "platform/sim/recording_notices.h"

namespace lk {
namespace {

// This suite's folder has no D2XX library, and the system folder of a test machine has none.
TEST(Ftd2xxDriver, AMissingLibraryIsNamedWithWhatToInstall) {
    RecordingNotices notices;
    std::string error;
    EXPECT_EQ(Ftd2xxDriver::Load(notices, error), nullptr);
    EXPECT_NE(error.find("FTD2XX.dll"), std::string::npos) << error;
    EXPECT_NE(error.find("Install the FTDI D2XX driver"), std::string::npos) << error;
}

}  // namespace
}  // namespace lk
