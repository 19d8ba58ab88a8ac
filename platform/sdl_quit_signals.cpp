#include "platform/sdl_quit_signals.hpp"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace platform {
namespace {

// kill is safe in a signal handler; SDL's own SIGTERM handler then queues the quit request.
void AsTerminate(int) { kill(getpid(), SIGTERM); }

}  // namespace

void EndOnHangUpAndQuitSignals() {
    struct sigaction terminate {};
    if (sigaction(SIGTERM, nullptr, &terminate) != 0 || terminate.sa_handler == SIG_DFL ||
        terminate.sa_handler == SIG_IGN)
        return;  // SDL was told to leave the signals alone: so are these
    for (const int signal : std::initializer_list<int>{SIGHUP, SIGQUIT}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;  // nohup keeps it
        struct sigaction action {};
        action.sa_handler = AsTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace platform
