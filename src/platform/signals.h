// Several handlers for one signal, and stretches of code that no signal interrupts.
#pragma once

namespace zeb {

/// May use async-signal-safe calls only. No other signal arrives while it runs.
using SignalHandler = void (*)(int signal);

/// Handlers run newest first, and each once however often it is registered.
/// Both return false, with `errno` set, if the system refuses.
bool SIG_register(int signal, SignalHandler handler);
bool SIG_deregister(int signal, SignalHandler handler);

/// Holds every signal back until the outermost section ends.
void SIG_beginCrSect();
void SIG_endCrSect();

/// A critical section that ends with the scope.
class [[nodiscard]] CriticalSection {
 public:
  CriticalSection() { SIG_beginCrSect(); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  ~CriticalSection() { SIG_endCrSect(); }
};

/// For a child, forked within a critical section: drops the parent's handlers, which would undo
/// the parent's work, and lets signals through again.
void reset_signals_in_child();

}  // namespace zeb
