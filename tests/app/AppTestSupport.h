#pragma once
// What the application tests share: clean settings per test, waiting on the event loop, and
// scratch project folders.

#include "support/TempDir.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace lanternmoth::testing {

/// Empties the settings file; the registered defaults stay.
void clearSettings();

/// Runs the event loop until `done` holds or `timeout` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));
/// Runs the event loop for about `duration`.
void spinEventLoop(std::chrono::milliseconds duration);

/// Writes `count` small Python files (each one function) under `root`.
void writePythonFiles(const fs::path& root, int count);

} // namespace lanternmoth::testing
