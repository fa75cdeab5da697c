#include "platform/signals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <vector>

namespace zeb {
namespace {

struct Handlers {
  std::vector<SignalHandler> newest_first;
  struct sigaction displaced;
};

/// Changed only within critical sections. Never destroyed, since a signal may come at any time.
std::array<Handlers, NSIG>& handler_table() {
  static auto& table = *new std::array<Handlers, NSIG>{};
  return table;
}

int section_depth = 0;
sigset_t mask_outside_sections;

void SIG_handle(int signal) {
  for (const SignalHandler handler : handler_table()[signal].newest_first) handler(signal);
}

Handlers* handlers_of(int signal) {
  if (signal > 0 && signal < NSIG) return &handler_table()[signal];
  errno = EINVAL;
  return nullptr;
}

}  // namespace

bool SIG_register(int signal, SignalHandler handler) {
  const CriticalSection section;
  Handlers* handlers = handlers_of(signal);
  if (!handlers) return false;
  auto& list = handlers->newest_first;
  if (list.empty()) {
    struct sigaction action {};
    action.sa_handler = SIG_handle;
    sigfillset(&action.sa_mask);
    if (sigaction(signal, &action, &handlers->displaced) != 0) return false;
  }
  if (std::find(list.begin(), list.end(), handler) == list.end()) {
    list.insert(list.begin(), handler);
  }
  return true;
}

bool SIG_deregister(int signal, SignalHandler handler) {
  const CriticalSection section;
  Handlers* handlers = handlers_of(signal);
  if (!handlers) return false;
  const bool was_last =
      std::erase(handlers->newest_first, handler) > 0 && handlers->newest_first.empty();
  return !was_last || sigaction(signal, &handlers->displaced, nullptr) == 0;
}

void SIG_beginCrSect() {
  if (section_depth++ > 0) return;
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &mask_outside_sections);
}

void SIG_endCrSect() {
  if (--section_depth == 0) sigprocmask(SIG_SETMASK, &mask_outside_sections, nullptr);
}

void reset_signals_in_child() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!handler_table()[signal].newest_first.empty()) std::signal(signal, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace zeb
