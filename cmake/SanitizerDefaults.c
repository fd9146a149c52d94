// Linked into the executables of address-sanitizer builds only.
#include <dlfcn.h>

// Shared libraries stay loaded until the process ends. The leak check runs at exit, after
// eglTerminate has unloaded the GL driver; the driver's caches, still referenced from the
// driver's own globals, would then read as leaks from an unknown module. With the driver mapped
// those references stay visible, and leaks in our own code are still reported.
int dlclose(void* handle) {
    (void)handle;
    return 0;
}

// The desktop window's SDL opens a D-Bus connection whose buffers the library never frees. The
// TLS library that the URL fetch's curl brings starts itself on the first fetch worker and keeps
// that thread's error state after the thread ends. The leak check's quick stacks end inside the
// library's allocator, so that allocator is what is exempt; our own uses of the library are
// digests whose contexts are freed by their owners.
const char* __lsan_default_suppressions(void);
const char* __lsan_default_suppressions(void) {
    return "leak:libdbus-1.so\n"
           "leak:CRYPTO_zalloc\n";
}
