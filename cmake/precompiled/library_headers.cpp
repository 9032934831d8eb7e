// Compiles the precompiled header that every library of the kit shares (see
// tq_use_library_headers in cmake/ProjectTargets.cmake); it holds no code of its own.
