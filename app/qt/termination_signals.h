#pragma once
// SIGTERM, SIGINT and SIGHUP end the program as closing its window does: the toolkit's event
// loops return once the tick under way has finished, so a text is never cut off with a key held,
// and the platform lets go of its keyboard on the way out.

#include <memory>

class QSocketNotifier;

namespace lk {

class TerminationSignals {
public:
    // Needs the toolkit's application object. One at a time.
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace lk
