#pragma once
// Freeing large things on a thread of its own: taking apart the tree of a file of millions of
// nodes takes seconds, which a cancelled scan must not wait for.

#include <functional>

namespace lanternmoth {

/// Runs `dispose`, and then destroys it with whatever it holds, on the disposal thread, in the
/// order handed over. When the process ends it waits for everything handed over.
void disposeInBackground(std::function<void()> dispose);

} // namespace lanternmoth
