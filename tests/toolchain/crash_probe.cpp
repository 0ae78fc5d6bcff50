// Crashes on purpose: a Windows program that crashes under Wine must end with an error at once,
// not wait on a crash dialog that nobody closes.
#include <cstdio>

int main() {
    std::puts("crashing now");
    std::fflush(stdout);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
