// PemmyUnits::RandomInt: a uniform integer from a minimal-standard generator seeded afresh on
// every call from the system's random device.
#pragma once

namespace PemmyUnits {

class RandomInt {
  public:
    // Uniform in 0 .. n, both included; 0 for n <= 0.
    static int getRandomNum(int n);
};

} // namespace PemmyUnits
