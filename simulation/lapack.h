// The LAPACK routines of the spin engines (Fortran calling convention, hidden string lengths).
#pragma once

#include <cstddef>

extern "C" {
// Declares the real symmetric and general complex eigen-solvers for direct calls from C++. Scalars
// go by address, and the trailing size_t arguments give the length of each option string, 1 for a
// single letter.
void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info, size_t jobzLength, size_t uploLength);
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info, size_t jobzLength, size_t uploLength);
}

#include <complex>

// lwork counts complex elements, not bytes, and rwork needs 2n doubles.
extern "C" void zgeev_(const char* jobvl, const char* jobvr, const int* n, std::complex<double>* a, const int* lda,
                       std::complex<double>* w, std::complex<double>* vl, const int* ldvl, std::complex<double>* vr,
                       const int* ldvr, std::complex<double>* work, const int* lwork, double* rwork, int* info,
                       size_t jobvlLength, size_t jobvrLength);
