#pragma once
// Holds back the signals sent to the process from outside (SIGTERM, SIGINT, ...) while this
// thread waits for a D-Bus answer. sd-bus waits in ppoll, which no signal handler restarts: a
// SIGTERM there fails a call that was already sent, a key press or a layout switch, with EINTR,
// and its effect would be taken for lost. Held back, a signal is handled the moment the answer
// is in; each wait is bounded by its call's timeout. Faults (SIGSEGV and the like) are not held.

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace lk {

class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigfillset(&held);
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) {
            sigdelset(&held, fault);
        }
        pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_{};
};

}  // namespace lk
