// Counts the program's allocations, so a test can see that a per-tick call makes none.
// Linking this replaces the global operator new and delete of the whole test program.
#pragma once

long AllocationCount();
