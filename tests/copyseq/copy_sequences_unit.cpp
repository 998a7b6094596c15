// The copy sequences are a library the copy modules link; this test
// program compiles its own copy of them.
#include "copies/copy_sequences.cpp"  // NOLINT(bugprone-suspicious-include)
