// A check, around every test process, that the shared real-data folder stays untouched.
#pragma once

#include <gtest/gtest.h>

// Registers the check; call after InitGoogleTest.
void AddSharedDataGuard();
