/*
 * Numbers elements from one atomic counter, so constructions on different threads get distinct
 * identities.
 */
#include "kit/AccessibilityElement.h"

#include <atomic>

namespace velmora::kit {

namespace {

std::atomic<std::uint64_t> nextIdentity{1};

}  // namespace

AccessibilityElement::AccessibilityElement() : identity_(nextIdentity.fetch_add(1)) {}

}  // namespace velmora::kit
