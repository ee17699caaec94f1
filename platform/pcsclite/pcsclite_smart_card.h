#pragma once
// The smart-card seam on pcsc-lite's client library, which talks to the pcscd daemon over its
// socket. pcscd may be absent, socket-activated or restarted at any time: every call reports that
// as a status, never by ending the program.

#include <filesystem>

#include "platform/smart_card.h"

namespace lk {

class PcscLiteSmartCard final : public ISmartCard {
public:
    // `sysfsRoot`: where the kernel's drivers are looked at for a reader they hold.
    explicit PcscLiteSmartCard(std::filesystem::path sysfsRoot = "/sys")
        : sysfsRoot_(std::move(sysfsRoot)) {}

    ScardStatus EstablishContext(ScardContext* context) override;
    ScardStatus ReleaseContext(ScardContext context) override;
    ScardStatus ListReaders(ScardContext context, std::vector<std::string>& readers) override;
    ScardStatus GetStatusChange(ScardContext context, std::uint32_t timeoutMs,
                                std::span<ScardReaderState> states) override;
    ScardStatus Cancel(ScardContext context) override;
    ScardStatus Connect(ScardContext context, const std::string& reader, std::uint32_t shareMode,
                        std::uint32_t preferredProtocols, ScardCard* card,
                        std::uint32_t* activeProtocol) override;
    ScardStatus Transmit(ScardCard card, std::uint32_t protocol,
                         std::span<const std::uint8_t> command,
                         std::vector<std::uint8_t>& response) override;
    ScardStatus Disconnect(ScardCard card, std::uint32_t disposition) override;
    std::string NoServiceFix() const override;
    std::string HeldReaderNote() const override;

private:
    std::filesystem::path sysfsRoot_;
};

}  // namespace lk
