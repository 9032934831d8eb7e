// Compiles the precompiled header that every test executable shares (see tq_use_test_headers in
// cmake/ProjectTargets.cmake); it holds no code of its own.
int main() {
    return 0;
}
