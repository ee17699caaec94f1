/*
 * Turns SIGTERM, SIGINT and SIGHUP into an ordinary exit of the Qt event loop. The constructor
 * opens a pipe and watches its read end before it installs the handlers. A signal then only writes
 * a byte, and the notifier drains the pipe and asks the application to exit from normal code.
 */
#include "app/qt/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace lk {
namespace {

// The signal handler may only write to a pipe; the event loop reads the other end.
int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int /*number*/) {
    // The write does not block: when the pipe is full the byte is dropped, and the bytes already
    // waiting wake the loop just as well.
    const char byte = 1;
    (void)!write(g_pipe[1], &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals() {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] {
        char byte = 0;
        // Several signals may have left several bytes; reading until the empty pipe returns -1
        // makes one exit of them.
        while (read(g_pipe[0], &byte, 1) > 0) {
        }
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals) {
        sigaction(number, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    // The default actions come back before the pipe closes, so a later signal does not write to a
    // closed descriptor.
    for (const int number : kSignals) {
        std::signal(number, SIG_DFL);
    }
    notifier_.reset();
    for (int& fd : g_pipe) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
}

}  // namespace lk
