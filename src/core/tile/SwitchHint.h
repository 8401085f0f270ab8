// The looping progress curve of the switch demonstration in the setup window.
#pragma once

namespace qb {

// A value from 0 to 1 for a time in seconds, repeating every 2.25 s: 0 until 0.55, rising to 1 at
// 0.95, 1 until 1.85, falling back to 0 at 2.25. Negative times continue the loop backwards; a
// time that is not finite gives 0.
double switchHintProgress(double seconds);

}  // namespace qb
