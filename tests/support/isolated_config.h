#pragma once

namespace testsupport {

// Points XDG_CONFIG_HOME (settings store, serial device map) at a fresh temporary folder for
// the life of the test process, so that no test reads or changes the user's own files and
// tests running side by side never share a map or a settings file.
void isolateConfigFolder();

} // namespace testsupport
