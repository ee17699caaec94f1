#include "platform/sim/emulated_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "reader/reader_connection.h"
#include "reader/tag_inventory.h"
#include "reader_fixture.h"

namespace {

using lk::EmulatedReader;
using lk::FT_HANDLE;
using lk::ReaderFirmware;

class EmulatedReaderTest : public ReaderTest {
protected:
    FT_HANDLE Open() {
        FT_HANDLE handle = nullptr;
        EXPECT_EQ(reader.OpenByDescription("Velmor-TQ9", lk::FT_OPEN_BY_DESCRIPTION, &handle),
                  lk::FT_OK);
        reader.SetBaudRate(handle, 115200);
        return handle;
    }
    // Writes `text` and returns all that has come back 100 ms later.
    std::string Exchange(FT_HANDLE handle, const std::string& text) {
        lk::DWORD written = 0;
        reader.Write(handle, text.data(), static_cast<lk::DWORD>(text.size()), &written);
        Wait(100);
        return TakeWaiting(handle);
    }
    std::string TakeWaiting(FT_HANDLE handle) {
        lk::DWORD waiting = 0;
        reader.GetQueueStatus(handle, &waiting);
        std::string answer(waiting, '\0');
        lk::DWORD read = 0;
        reader.Read(handle, answer.data(), waiting, &read);
        answer.resize(read);
        return answer;
    }
    lk::DWORD WaitingOn(FT_HANDLE handle) {
        lk::DWORD waiting = 0;
        reader.GetQueueStatus(handle, &waiting);
        return waiting;
    }
};

TEST_F(EmulatedReaderTest, AnswersEveryWellFormedFrameAndRejectsMalformedOnes) {
    const struct {
        const char* frame;
        std::string answer;
    } cases[] = {
        {"0108000304FF0000", ReaderFirmware::ProbeAnswer()},
        {"010C00030410002101020000", ReaderFirmware::SetupAnswer()},
        {"0109000304F0000000", ReaderFirmware::ControlAnswer()},
        {"0109000304F1FF0000", ReaderFirmware::ControlAnswer()},
        {"010B000304140601000000", "Inventory request.\r\n>"},
        {"010900030419F00000", ReaderFirmware::PostReadAnswer()},
        {"0208000304FF0000", ReaderFirmware::ErrorAnswer()},  // start byte
        {"0109000304FF0000", ReaderFirmware::ErrorAnswer()},  // length byte
        {"0108000305FF0000", ReaderFirmware::ErrorAnswer()},  // 00 03 04
        {"0108000304FF0001", ReaderFirmware::ErrorAnswer()},  // trailer
        {"0108000304ff0000", ReaderFirmware::ErrorAnswer()},  // lower case
        {"0108000304FG0000", ReaderFirmware::ErrorAnswer()},  // not hex
        {"0108000304FF000", ReaderFirmware::ErrorAnswer()},   // half a byte
        {"01060003", ReaderFirmware::ErrorAnswer()},          // too short
        {"0108000304AA0000", ReaderFirmware::ErrorAnswer()},  // unknown command
    };
    const FT_HANDLE handle = Open();
    for (const auto& exchange : cases) {
        SCOPED_TRACE(exchange.frame);
        EXPECT_EQ(Exchange(handle, exchange.frame), exchange.answer);
    }
    EXPECT_EQ(ReaderFirmware::SetupAnswer().size(), 53u);
    EXPECT_EQ(ReaderFirmware::ControlAnswer().size(), 22u);
    EXPECT_GE(ReaderFirmware::ProbeAnswer().size(), 3u);
}

TEST_F(EmulatedReaderTest, AnswersArriveAtLinkSpeed) {
    const FT_HANDLE handle = Open();
    const std::string setup = "010C00030410002101020000";
    lk::DWORD written = 0;
    reader.Write(handle, setup.data(), static_cast<lk::DWORD>(setup.size()), &written);
    EXPECT_EQ(written, setup.size());
    std::vector<lk::DWORD> waiting;
    for (int ms = 0; ms <= 10; ++ms) {
        waiting.push_back(WaitingOn(handle));
        Wait(1);
    }
    EXPECT_EQ(waiting[2], 0u);
    EXPECT_EQ(waiting[10], 53u);
    for (std::size_t ms = 5; ms <= 7; ++ms) {
        const lk::DWORD perMs = waiting[ms] - waiting[ms - 1];
        EXPECT_TRUE(perMs == 11 || perMs == 12) << perMs;
    }
}

TEST_F(EmulatedReaderTest, InventoryListsTheTagsOfTheSelectedProtocolLeastSignificantByteFirst) {
    const std::vector<lk::EmulatedTag> field = {
        Tag(ReaderFirmware::kIso15693, "E004010012345678"),
        Tag(ReaderFirmware::kSecondProtocol, "0102030405060708090A"),
        Tag(ReaderFirmware::kIso15693, "E0040100ABCDEF01"),
    };
    firmware.SetTags(field);
    const FT_HANDLE handle = Open();
    EXPECT_EQ(firmware.SelectedProtocol(), 0);
    EXPECT_EQ(Exchange(handle, "010B000304140601000000"), "Inventory request.\r\n>");

    Exchange(handle, "010C00030410002101020000");
    EXPECT_EQ(firmware.SelectedProtocol(), ReaderFirmware::kIso15693);
    EXPECT_EQ(Exchange(handle, "010B000304140601000000"),
              "Inventory request.\r\n[78563412000104E0,5C]\r\n[01EFCDAB000104E0,5C]\r\n>");

    Exchange(handle, "010C00030410002101130000");
    EXPECT_EQ(Exchange(handle, "010B000304340050000000"),
              "Inventory request.\r\n[0A090807060504030201,5C]\r\n>");
}

TEST_F(EmulatedReaderTest, ANewBaudRateIsNeededBeforeTheModuleUnderstandsAnything) {
    FT_HANDLE handle = nullptr;
    ASSERT_EQ(reader.OpenByDescription("Velmor-TQ9", lk::FT_OPEN_BY_DESCRIPTION, &handle),
              lk::FT_OK);
    EXPECT_EQ(Exchange(handle, "0108000304FF0000"), "");
    reader.SetBaudRate(handle, 115200);
    EXPECT_EQ(Exchange(handle, "0108000304FF0000"), ReaderFirmware::ProbeAnswer());
}

TEST_F(EmulatedReaderTest, OpeningFollowsTheDeviceState) {
    FT_HANDLE handle = nullptr;
    EXPECT_EQ(reader.OpenByDescription("Other", lk::FT_OPEN_BY_DESCRIPTION, &handle),
              lk::FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(reader.OpenByDescription("Velmor-TQ9", 1, &handle), lk::FT_DEVICE_NOT_FOUND);
    reader.SetOpenFails(true);
    EXPECT_EQ(reader.OpenByDescription("Velmor-TQ9", lk::FT_OPEN_BY_DESCRIPTION, &handle),
              lk::FT_DEVICE_NOT_OPENED);
    reader.SetOpenFails(false);

    const FT_HANDLE first = Open();
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.OpenByDescription("Velmor-TQ9", lk::FT_OPEN_BY_DESCRIPTION, &handle),
              lk::FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(reader.Close(first), lk::FT_OK);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Close(first), lk::FT_INVALID_HANDLE);
    lk::DWORD waiting = 7;
    EXPECT_EQ(reader.GetQueueStatus(first, &waiting), lk::FT_INVALID_HANDLE);
    EXPECT_EQ(waiting, 0u);

    const FT_HANDLE second = Open();
    EXPECT_NE(second, first);
    EXPECT_EQ(reader.Close(second), lk::FT_OK);
}

TEST_F(EmulatedReaderTest, CountReportsTheAttachedModule) {
    lk::DWORD count = 9;
    EXPECT_EQ(reader.CountDevices(&count, nullptr, lk::FT_LIST_NUMBER_ONLY), lk::FT_OK);
    EXPECT_EQ(count, 1u);
    firmware.SetAttached(false);
    EXPECT_EQ(reader.CountDevices(&count, nullptr, lk::FT_LIST_NUMBER_ONLY), lk::FT_OK);
    EXPECT_EQ(count, 0u);
    reader.SetCountFails(true);
    EXPECT_NE(reader.CountDevices(&count, nullptr, lk::FT_LIST_NUMBER_ONLY), lk::FT_OK);
}

TEST_F(EmulatedReaderTest, AnUnpluggedModuleFailsEveryCallFromTheChosenOneOn) {
    const FT_HANDLE handle = Open();
    lk::DWORD written = 0;
    const std::string probe = "0108000304FF0000";
    reader.Write(handle, probe.data(), static_cast<lk::DWORD>(probe.size()), &written);
    Wait(50);
    firmware.UnplugAtCall(2);
    EXPECT_EQ(WaitingOn(handle), ReaderFirmware::ProbeAnswer().size());
    EXPECT_EQ(WaitingOn(handle), 0u);
    char byte = 'x';
    lk::DWORD read = 9;
    EXPECT_NE(reader.Read(handle, &byte, 1, &read), lk::FT_OK);
    EXPECT_EQ(read, 0u);
    EXPECT_NE(reader.Write(handle, probe.data(), 16, &written), lk::FT_OK);
    lk::DWORD count = 1;
    EXPECT_NE(reader.CountDevices(&count, nullptr, lk::FT_LIST_NUMBER_ONLY), lk::FT_OK);
    EXPECT_TRUE(reader.IsOpen());
    reader.Close(handle);
    EXPECT_FALSE(reader.IsOpen());

    firmware.SetAttached(true);
    EXPECT_EQ(reader.CountDevices(&count, nullptr, lk::FT_LIST_NUMBER_ONLY), lk::FT_OK);
    EXPECT_EQ(count, 1u);
    const FT_HANDLE again = Open();
    EXPECT_EQ(Exchange(again, probe), ReaderFirmware::ProbeAnswer());
}

TEST_F(EmulatedReaderTest, RecordsEveryCallInOrderWithItsArguments) {
    const FT_HANDLE handle = Open();
    reader.Purge(handle, lk::FT_PURGE_RX);
    reader.SetTimeouts(handle, 100, 100);
    reader.SetDtr(handle);
    reader.ClearDtr(handle);
    Exchange(handle, "0108000304FF0000");
    reader.Close(handle);
    std::vector<std::string> described;
    for (const lk::DriverCall& call : reader.Calls()) {
        described.push_back(Describe(call));
    }
    const std::string size = std::to_string(ReaderFirmware::ProbeAnswer().size());
    const std::vector<std::string> expected = {"open Velmor-TQ9",
                                               "baud 115200",
                                               "purge 1",
                                               "timeouts 100/100",
                                               "dtr on",
                                               "dtr off",
                                               "write 0108000304FF0000",
                                               "status " + size,
                                               "read " + size + "/" + size,
                                               "close"};
    EXPECT_EQ(described, expected);
}

TEST_F(EmulatedReaderTest, TagsCanChangeWhileAnotherThreadRunsCycles) {
    const lk::EmulatedTag tag = Tag(ReaderFirmware::kIso15693, "E004010012345678");
    std::atomic<bool> done = false;
    std::thread presenter([&] {
        for (int i = 0; !done; ++i) {
            firmware.SetTags(i % 2 == 0 ? std::vector<lk::EmulatedTag>{tag}
                                        : std::vector<lk::EmulatedTag>{});
            std::this_thread::yield();
        }
    });
    for (int cycle = 0; cycle < 20; ++cycle) {
        const CycleOutcome outcome = RunCycle();
        EXPECT_EQ(outcome.connect, CONNECT_OK);
        if (outcome.read == 1) {
            EXPECT_EQ(g_strTagId, "E004010012345678");
        }
    }
    done = true;
    presenter.join();
    EXPECT_FALSE(reader.IsOpen());
}

}  // namespace
