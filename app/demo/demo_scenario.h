#pragma once
// What happens at the emulated reader while the demonstration runs: nothing in its field, a tag
// held there for a few seconds, taken away, another tag, the reader unplugged, and again.

#include <QObject>
#include <QTimer>
#include <cstddef>
#include <ostream>

#include "platform/sim/reader_firmware.h"

namespace lk {

class DemoScenario {
public:
    DemoScenario(ReaderFirmware& module, std::ostream& out);

    // Starts with the first scene; the following ones come as the Qt event loop runs.
    void Start();

private:
    void Play(std::size_t scene);

    ReaderFirmware& module_;
    std::ostream& out_;
    QTimer timer_;
    std::size_t next_ = 0;
};

}  // namespace lk
