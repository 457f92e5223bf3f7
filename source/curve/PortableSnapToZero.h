#pragma once

// Included ahead of every translation unit (the framework's modules too).
//
// The framework snaps tiny filter states to zero at the end of each block,
// but only on Intel processors: elsewhere its snap does nothing. A state that
// falls to 1e-8 or below in quiet material then becomes zero on x86-64 and
// lives on on arm64, and the two parted from that block on. The same snap on
// every processor keeps them the same bits; on x86-64 it is the framework's
// own, unchanged.
#define JUCE_SNAP_TO_ZERO(n) if (! (n < -1.0e-8f || n > 1.0e-8f)) n = 0;
