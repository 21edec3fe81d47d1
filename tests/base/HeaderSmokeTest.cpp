/*
 * Compiles the base headers together and builds their values from plain literals, so an implicit
 * conversion that is missing or ambiguous, such as 7u to PlistValue, stops the build.
 */
#include <gtest/gtest.h>

#include "base/Error.h"
#include "base/Geometry.h"
#include "base/Json.h"
#include "base/PlistValue.h"
#include "base/Url.h"
#include "base/Uuid.h"

namespace velmora {

TEST(BaseHeaders, ValuesBuildFromLiterals) {
  PlistValue::Dictionary tile{{"tile-type", "file-tile"}, {"count", 5}, {"flag", true}, {"ratio", 0.5}};
  PlistValue value{PlistValue::Array{PlistValue(tile), 7u, "text"}};
  Rect r{1, 2, 3, 4};
  Error e{"domain", 1, "text"};
  EXPECT_EQ(r.size.width, 3);
  EXPECT_EQ(e.code, 1);
}

}  // namespace velmora
