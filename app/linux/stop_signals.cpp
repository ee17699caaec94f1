#include "app/linux/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <atomic>
#include <memory>

namespace lk {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The handler's only way out: a byte into a pipe that the event loop watches.
int g_pipe[2] = {-1, -1};
std::atomic<int> g_signal{0};
std::unique_ptr<QSocketNotifier> g_notifier;

void OnSignal(int number) {
    int expected = 0;
    g_signal.compare_exchange_strong(expected, number);
    const char byte = 1;
    const int savedErrno = errno;
    (void)!write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    g_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(g_notifier.get(), &QSocketNotifier::activated, [] {
        char bytes[16];
        while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        // Each window's close is its cancel command: the bar window ends its dialog.
        QApplication::closeAllWindows();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int number : kSignals) {
        struct sigaction before {};
        sigaction(number, nullptr, &before);
        // A hang-up ignored from the start (nohup) stays ignored.
        if (number == SIGHUP && before.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(number, &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    // From here a signal ends the program at once: the windows are gone, nothing is typing.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int number : kSignals) {
        struct sigaction current {};
        sigaction(number, nullptr, &current);
        if (current.sa_handler == OnSignal) {
            sigaction(number, &action, nullptr);
        }
    }
    g_notifier.reset();
    close(g_pipe[0]);
    close(g_pipe[1]);
}

int StopSignals::ExitStatus(int status) const {
    const int number = g_signal.load();
    return number != 0 ? 128 + number : status;
}

}  // namespace lk
