// One gate for every callback the backends deliver. A callback that arrives
// while another one runs (inside its pauses, acknowledge waits or popups)
// does not run then: user input and bells are kept and run afterwards, timer
// ticks and pointer movement are dropped.
#pragma once

#include "platform/controls.h"

#include <functional>

namespace dispatch {
bool busy();
// Runs `fn` unless another callback is running; returns whether it ran.
bool run(const std::function<void()> &fn);
// User input that reached the program while a callback ran (a shortcut's or
// an accessibility action's click, a menu item, a window's close request):
// kept in arrival order and run, each as a callback of its own, as soon as the
// running one has ended and before any kept notification. `fn` decides then
// whether it still applies (a button dimmed meanwhile takes no click).
void hold(std::function<void()> fn);
// Runs `fn` now when no callback runs, holds it otherwise.
void run_or_hold(std::function<void()> fn);
// A serial notification: runs now, or once the running callback has ended.
// Several notifications that arrive during one callback run afterwards in
// order, up to a small bound (a bell storm cannot queue unbounded work).
void notify(void (*fn)());
// The same for a notification that only says "look again" (a device came or
// went): it is never dropped, and waits at most once.
void notify_once(void (*fn)());
// The orderly exit the program was told to make (a signal): it runs as soon
// as no callback runs, ahead of any kept input or notification, and nothing
// kept runs after it. It is never dropped, and it runs once: a request while
// it is waiting or after it ran changes nothing.
void request_exit(void (*fn)());
// The orderly exit has begun, in whichever callback (the main window's close,
// File > Exit, a signal): what was kept is dropped, and from now on no
// callback, held input or notification runs, so nothing follows the exit's
// own lines to the board. Called by the exit itself.
void exit_began();
// Back to a fresh start (tests): no exit asked for, nothing kept.
void reset();
// A backend with an event loop hands in a way to run a function from it
// soon; kept notifications then run one per pass of the loop.
void set_deferrer(void (*later)(void (*fn)()));
// While a firmware transfer polls for its abort button, commits on controls
// and chosen menu items are recorded here instead of running: input held
// meanwhile is dropped when the poll ends, so nothing the user did during the
// transfer runs after it (the program asks about what matters, a close).
void begin_poll();
bool polled(const Ctrl &c);      // was a commit on `c` recorded since begin_poll?
int polled_count(const Ctrl &c); // how many were
int polled_count(const Item &i); // how many times `i` was chosen
void end_poll();
void record_commit(const Ctrl &c);
void record_choice(const Item &i);
} // namespace dispatch
