#pragma once
// The fuzz targets' check of a property: when it does not hold, the run stops at once, so that
// libFuzzer reports it as a crash and keeps the input that caused it.

namespace fuzzing {

inline void Require(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace fuzzing
