// The copy sequences are compiled into each module that uses them; this test
// program compiles its own copy of them.
#include "tilecast/copy_sequences.cpp"  // NOLINT(bugprone-suspicious-include)
