#pragma once

// While an object of this class lives, the programs a test starts cannot start threads of their
// own: their stack limit, which the C library takes as the size of a new thread's stack, is made
// larger than the address space, so pthread_create fails with EAGAIN as it does when the system
// is out of threads or memory. Their main thread runs as before; the test's own threads too (the
// C library read the limit once, when the test started).

#include <sys/resource.h>

namespace miyoutong::testing_support {

class ChildThreadsCannotStart {
public:
    ChildThreadsCannotStart() {
        saved_ = getrlimit(RLIMIT_STACK, &previous_) == 0;
        rlimit huge = previous_;
        huge.rlim_cur = rlim_t(1) << 50;
        if (huge.rlim_max != RLIM_INFINITY && huge.rlim_cur > huge.rlim_max) {
            huge.rlim_cur = huge.rlim_max;
        }
        setrlimit(RLIMIT_STACK, &huge);
    }
    ~ChildThreadsCannotStart() {
        if (saved_) {
            setrlimit(RLIMIT_STACK, &previous_);
        }
    }
    ChildThreadsCannotStart(const ChildThreadsCannotStart&) = delete;
    ChildThreadsCannotStart& operator=(const ChildThreadsCannotStart&) = delete;

private:
    rlimit previous_{};
    bool saved_ = false;
};

}  // namespace miyoutong::testing_support
