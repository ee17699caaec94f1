#pragma once
// The smart-card seam on Windows' winscard.dll, bound at start by name. The library is looked for
// in the program's own folder and the system folder only. A Windows without it, or without one
// of its entry points, is a system without a smart-card service: every context fails with
// kNoService, and the module reader works as ever.

#include <memory>
#include <string>

#include "platform/smart_card.h"

namespace lk {

class WinscardSmartCard final : public ISmartCard {
public:
    WinscardSmartCard();
    ~WinscardSmartCard() override;
    WinscardSmartCard(const WinscardSmartCard&) = delete;
    WinscardSmartCard& operator=(const WinscardSmartCard&) = delete;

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
    std::string HeldReaderNote() const override { return ""; }

private:
    struct Library;
    std::unique_ptr<Library> library_;
};

}  // namespace lk
