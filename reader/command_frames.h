#pragma once
// The reader module's host protocol: command frames, sent as upper-case ASCII hexadecimal text,
// and the senders of the frames whose answers are only taken off the link.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/win_types.h"

// What sets one command frame apart from another. BuildFrame adds the rest: the start byte, the
// length byte, 00 03 04 and the trailer 00 00.
struct FrameFields {
    static constexpr std::size_t kMaxParameters = 4;

    lk::BYTE command = 0;
    std::array<lk::BYTE, kMaxParameters> parameters{};
    std::size_t parameterCount = 0;
};

constexpr lk::BYTE kFrameStart = 0x01;
constexpr std::array<lk::BYTE, 3> kFrameHeader = {0x00, 0x03, 0x04};
constexpr std::array<lk::BYTE, 2> kFrameTrailer = {0x00, 0x00};

constexpr FrameFields kProbeFrame{.command = 0xFF};
constexpr FrameFields kSetupPass1Frame{
    .command = 0x10, .parameters = {0x00, 0x21, 0x01, 0x02}, .parameterCount = 4};
constexpr FrameFields kSetupPass2Frame{
    .command = 0x10, .parameters = {0x00, 0x21, 0x01, 0x13}, .parameterCount = 4};
constexpr FrameFields kF0Frame{.command = 0xF0, .parameters = {0x00}, .parameterCount = 1};
constexpr FrameFields kF1Frame{.command = 0xF1, .parameters = {0xFF}, .parameterCount = 1};
// An ISO/IEC 15693 Inventory request: flags 06 (high data rate, inventory, 16 slots), command 01,
// mask length 0.
constexpr FrameFields kInventoryPass1Frame{
    .command = 0x14, .parameters = {0x06, 0x01, 0x00}, .parameterCount = 3};
constexpr FrameFields kInventoryPass2Frame{
    .command = 0x34, .parameters = {0x00, 0x50, 0x00}, .parameterCount = 3};
constexpr FrameFields kPostReadFrame{.command = 0x19, .parameters = {0xF0}, .parameterCount = 1};

// Answer lengths and poll counts of the frames whose answers are taken by count.
constexpr lk::DWORD kSetupAnswerLength = 53;
constexpr lk::DWORD kControlAnswerLength = 22;  // F0 and F1
constexpr lk::DWORD kSetupPass1Tries = 50;
constexpr lk::DWORD kSetupPass2Tries = 100;
constexpr lk::DWORD kControlTries = 50;

// The frame's bytes, its length byte counting every byte from the start byte to the trailer.
std::vector<lk::BYTE> BuildFrame(const FrameFields& fields);
// Two upper-case hexadecimal digits per byte, high nibble first, nothing between or after.
std::string EncodeHex(const std::vector<lk::BYTE>& bytes);
// The characters that go to the driver for the frame.
std::string FrameText(const FrameFields& fields);
// Sends the frame to the open module in a single write; the write's status is not looked at.
void WriteFrame(const FrameFields& fields);

// Each writes its frame and takes the answer off the link by count, unexamined. They need the
// device open in g_hReader.
void SendSetupPass1();
void SendSetupPass2();
void SendF0Frame();
void SendF1Frame();
// Writes the post-read frame, waits 100 ms and drops whatever has come back.
void SendPostReadCommand();
