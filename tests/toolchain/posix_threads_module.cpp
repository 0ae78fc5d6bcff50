// A module that links MinGW's POSIX threads layer, for the module check to notice.
#include <pthread.h>

extern "C" int sample_entry() {
    return pthread_self() != 0;
}
extern "C" int sample_exit() {
    return 0;
}
