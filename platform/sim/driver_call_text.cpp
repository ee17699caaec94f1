/*
 * Turns recorded driver calls into short text lines, singly or as an outline. The operation
 * decides which fields are printed, since their meaning changes with it. The status is never
 * printed, so a line alone does not tell whether the call succeeded.
 */
#include "platform/sim/driver_call_text.h"

namespace lk {

std::string Describe(const DriverCall& call) {
    switch (call.op) {
        case DriverOp::CountDevices:
            return "count";
        case DriverOp::OpenByDescription:
            return "open " + call.bytes;
        case DriverOp::Purge:
            return "purge " + std::to_string(call.first);
        case DriverOp::SetTimeouts:
            return "timeouts " + std::to_string(call.first) + "/" + std::to_string(call.second);
        case DriverOp::SetBaudRate:
            return "baud " + std::to_string(call.first);
        case DriverOp::SetDtr:
            return "dtr on";
        case DriverOp::ClearDtr:
            return "dtr off";
        case DriverOp::Write:
            return "write " + call.bytes;
        case DriverOp::GetQueueStatus:
            return "status " + std::to_string(call.first);
        case DriverOp::Read:
            // Bytes received come before bytes asked for: 5 bytes from a request for 19 give "read
            // 5/19".
            return "read " + std::to_string(call.second) + "/" + std::to_string(call.first);
        case DriverOp::Close:
            return "close";
    }
    return "?";
}

std::vector<std::string> Outline(const std::vector<DriverCall>& calls) {
    std::vector<std::string> lines;
    for (const DriverCall& call : calls) {
        const bool receiving = call.op == DriverOp::GetQueueStatus || call.op == DriverOp::Read;
        // Any other call ends a run: status, read, write, status becomes receive, the write line,
        // receive.
        if (!receiving) {
            lines.push_back(Describe(call));
        } else if (lines.empty() || lines.back() != "receive") {
            lines.emplace_back("receive");
        }
    }
    return lines;
}

}  // namespace lk
