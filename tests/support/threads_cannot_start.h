#pragma once

// While an object of this class lives, no new thread of the process can start: the default stack
// of a new thread is made larger than the address space, so pthread_create fails with EAGAIN as
// it does when the system is out of threads or memory, and std::thread throws
// std::system_error. Make it only while the test runs no other thread that may start threads.

#include <pthread.h>

#include <cstddef>

namespace miyoutong::testing_support {

class ThreadsCannotStart {
public:
    ThreadsCannotStart() {
        saved_ = pthread_getattr_default_np(&previous_) == 0;
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t(1) << 60);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~ThreadsCannotStart() {
        if (saved_) {
            pthread_setattr_default_np(&previous_);
            pthread_attr_destroy(&previous_);
        }
    }
    ThreadsCannotStart(const ThreadsCannotStart&) = delete;
    ThreadsCannotStart& operator=(const ThreadsCannotStart&) = delete;

private:
    pthread_attr_t previous_{};
    bool saved_ = false;
};

}  // namespace miyoutong::testing_support
