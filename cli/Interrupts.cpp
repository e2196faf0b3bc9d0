#include "Interrupts.h"

#include <csignal>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "FileIo.h"

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

namespace htmlcompress {

void HandleInterrupts() {
#ifndef _WIN32
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
  try {
    // A plain thread rather than a signal handler: it may take locks and
    // free memory, which removing the files needs.
    std::thread([signals] {
      int signal = 0;
      if (sigwait(&signals, &signal) != 0) return;
      velmar::fileio::RemovePendingTemporaries();
      // Then die by the signal itself, so that a shell loop or make sees
      // an interrupted command and stops, rather than a failed one.
      std::signal(signal, SIG_DFL);
      sigset_t just_this;
      sigemptyset(&just_this);
      sigaddset(&just_this, signal);
      pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
      raise(signal);
      std::_Exit(128 + signal);  // only if the signal did not end the process
    }).detach();
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);  // the signals end the process as before
  }
#endif
}

}  // namespace htmlcompress
