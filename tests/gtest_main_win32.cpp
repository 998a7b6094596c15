// The Windows test programs' main. Thread-safe GoogleTest gives every thread
// that touches its thread-local data (SCOPED_TRACE, a failing assertion) a
// watcher thread blocked on that thread's handle. Had the tests run on the
// main thread, its watcher would still be blocked when the process exits, and
// Wine (8.0, 32-bit) now and then dies with SIGSEGV killing such a thread in
// ExitProcess, after every test passed. So the tests run on a thread of their
// own, and the process exits once that thread's watcher has ended as well.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <set>

#include <gtest/gtest.h>

namespace {

struct Args {
    int argc;
    char** argv;
    int result = 1;
};

DWORD WINAPI runTests(void* p) {
    Args& a = *static_cast<Args*>(p);
    testing::InitGoogleTest(&a.argc, a.argv);
    a.result = RUN_ALL_TESTS();
    return 0;
}

std::set<DWORD> otherThreads() {
    std::set<DWORD> ids;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 t{};
    t.dwSize = sizeof t;
    const DWORD process = GetCurrentProcessId(), self = GetCurrentThreadId();
    for (BOOL ok = Thread32First(snap, &t); ok; ok = Thread32Next(snap, &t))
        if (t.th32OwnerProcessID == process && t.th32ThreadID != self) ids.insert(t.th32ThreadID);
    CloseHandle(snap);
    return ids;
}

// Waits (up to a few seconds in all) for the threads started since `before`
// to end on their own.
void awaitThreadsSince(const std::set<DWORD>& before) {
    const ULONGLONG deadline = GetTickCount64() + 5000;
    for (DWORD id : otherThreads()) {
        if (before.count(id)) continue;
        HANDLE h = OpenThread(SYNCHRONIZE, FALSE, id);
        if (!h) continue;  // already gone
        const ULONGLONG now = GetTickCount64();
        WaitForSingleObject(h, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
        CloseHandle(h);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("Running main() from %s\n", __FILE__);
    std::fflush(stdout);
    const std::set<DWORD> before = otherThreads();
    Args args{argc, argv};
    // Size 0: the program's own stack reserve, as the main thread has.
    HANDLE worker = CreateThread(nullptr, 0, runTests, &args, 0, nullptr);
    if (!worker) {
        std::fprintf(stderr, "cannot start the test thread (error %lu)\n", GetLastError());
        return 1;
    }
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    awaitThreadsSince(before);
    std::fflush(stdout);
    return args.result;
}
