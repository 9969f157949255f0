// The spin engines solve many small blocks (a few hundred rows at most) one after another:
// BLAS threads cost more there than they give, badly so on a busy machine. The engines run
// single-threaded BLAS for their scope and give the previous count back.
#pragma once

#include <cblas.h>

class SingleThreadedBlas {
 public:
  SingleThreadedBlas() : previous_(openblas_get_num_threads()) {
    if (previous_ != 1) openblas_set_num_threads(1);
  }
  ~SingleThreadedBlas() {
    if (previous_ != 1) openblas_set_num_threads(previous_);
  }
  SingleThreadedBlas(const SingleThreadedBlas&) = delete;
  SingleThreadedBlas& operator=(const SingleThreadedBlas&) = delete;

 private:
  int previous_;
};
