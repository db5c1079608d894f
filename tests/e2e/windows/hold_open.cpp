// hold_open [--read | --lock] FILE: another Windows program for the end-to-end tests under
// Wine. It holds FILE open until it is ended, after saying "held" on standard output:
//   (no option)  for reading and writing, sharing both, as an editor does;
//   --read       for reading, sharing only reading, as a viewer that keeps writers out;
//   --lock       for reading, sharing both, with an exclusive LockFileEx lock over the
//                whole file, as a DOS program's record locks reach Windows.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (argc < 2 || argc > 3 || (argc == 3 && mode != "--read" && mode != "--lock")) return 2;
    const std::string name = argv[argc - 1];
    const std::wstring wide(name.begin(), name.end());
    const DWORD access = mode.empty() ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const DWORD sharing = mode == "--read" ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE file = CreateFileW(wide.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_open: cannot open %s: error %lu\n", name.c_str(), GetLastError());
        return 1;
    }
    OVERLAPPED whole{};
    if (mode == "--lock" &&
        !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
        std::fprintf(stderr, "hold_open: cannot lock %s: error %lu\n", name.c_str(), GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
