#pragma once

// `--self-test`: checks the program's own decision rules on built-in fixtures, prints one verdict line
// per check and a summary to `out`, and returns true when any check failed.

#include <iostream>

namespace velmora::VelmoraTests {

bool runSelfTest(std::ostream& out = std::cout);

}  // namespace velmora::VelmoraTests
