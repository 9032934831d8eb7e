#pragma once
// The one place where every part of the terminal connects its commands, start steps, close
// steps and socket event handlers to the shell, before the main dialog starts.

namespace linkterm {

void RegisterAllParts();

} // namespace linkterm
