/*
 * Fixes the arithmetic of Rect with hand-worked numbers: how a negative width or height is read,
 * how the null rect differs from an empty one, and which edges count as inside. The tests share no
 * state, and each builds its own small rects. Equality compares standardized rects, so an expected
 * value also matches a result stored with a flipped origin.
 */
#include <gtest/gtest.h>

#include "base/Geometry.h"

namespace velmora {
namespace {

// A width of -4 from x = 10 spans 6 to 10, so the stored origin is the maximum edge here and midX
// is (6 + 10) / 2 = 8.
TEST(Geometry, EdgesReadTheStandardizedRect) {
  Rect flipped{10, 20, -4, -6};
  EXPECT_EQ(flipped.minX(), 6);
  EXPECT_EQ(flipped.maxX(), 10);
  EXPECT_EQ(flipped.midX(), 8);
  EXPECT_EQ(flipped.minY(), 14);
  EXPECT_EQ(flipped.maxY(), 20);
  EXPECT_EQ(flipped.midY(), 17);
  EXPECT_EQ(flipped.width(), 4);
  EXPECT_EQ(flipped.height(), 6);
  EXPECT_EQ(flipped.standardized(), (Rect{6, 14, 4, 6}));
  EXPECT_EQ(flipped, (Rect{6, 14, 4, 6})) << "equality compares standardized rects";
  EXPECT_NE((Rect{0, 0, 1, 1}), (Rect{0, 0, 1, 2}));
}

TEST(Geometry, NullAndEmpty) {
  EXPECT_TRUE(Rect::null().isNull());
  EXPECT_TRUE(Rect::null().isEmpty());
  EXPECT_EQ(Rect::null(), Rect::null());
  EXPECT_NE(Rect::null(), Rect{});
  EXPECT_TRUE((Rect{5, 5, 0, 10}).isEmpty());
  EXPECT_FALSE((Rect{5, 5, 0, 10}).isNull());
  // Emptiness is judged on the standardized size, so a width of -1 counts as a width of 1.
  EXPECT_FALSE((Rect{0, 0, -1, 1}).isEmpty());
}

TEST(Geometry, ContainsPointIsMinInclusiveMaxExclusive) {
  Rect r{0, 0, 10, 10};
  EXPECT_TRUE(r.contains(Point{0, 0}));
  EXPECT_TRUE(r.contains(Point{9.999, 5}));
  EXPECT_FALSE(r.contains(Point{10, 5}));
  EXPECT_FALSE(r.contains(Point{5, 10}));
  EXPECT_FALSE(r.contains(Point{-0.1, 5}));
  EXPECT_TRUE((Rect{10, 10, -10, -10}).contains(Point{0, 0}));
  EXPECT_FALSE((Rect{0, 0, 0, 10}).contains(Point{0, 5})) << "an empty rect holds no point";
  EXPECT_FALSE(Rect::null().contains(Point{0, 0}));
}

TEST(Geometry, ContainsRect) {
  Rect r{0, 0, 10, 10};
  EXPECT_TRUE(r.contains(r));
  // 2 + 8 = 10 reaches the maximum edge, which a contained rect may share although a contained
  // point may not.
  EXPECT_TRUE(r.contains(Rect{2, 2, 8, 8}));
  EXPECT_FALSE(r.contains(Rect{2, 2, 9, 8}));
  EXPECT_FALSE(r.contains(Rect::null()));
  EXPECT_FALSE(Rect::null().contains(r));
}

TEST(Geometry, IntersectionAndUnion) {
  Rect a{0, 0, 10, 10};
  EXPECT_EQ(a.intersection(Rect{5, 5, 10, 10}), (Rect{5, 5, 5, 5}));
  EXPECT_TRUE(a.intersects(Rect{5, 5, 10, 10}));
  EXPECT_TRUE(a.intersection(Rect{20, 0, 5, 5}).isNull());
  EXPECT_FALSE(a.intersects(Rect{20, 0, 5, 5}));
  // Touching edges meet in a zero-width rect, which does not count as intersecting.
  EXPECT_EQ(a.intersection(Rect{10, 0, 5, 5}), (Rect{10, 0, 0, 5}));
  EXPECT_FALSE(a.intersects(Rect{10, 0, 5, 5}));
  EXPECT_TRUE(a.intersection(Rect::null()).isNull());

  EXPECT_EQ(a.unionWith(Rect{20, -5, 5, 5}), (Rect{0, -5, 25, 15}));
  EXPECT_EQ(a.unionWith(Rect::null()), a);
  EXPECT_EQ(Rect::null().unionWith(Rect{1, 1, -1, -1}), (Rect{0, 0, 1, 1}));
  EXPECT_EQ(a.unionWith(Rect{20, 20, 0, 0}), (Rect{0, 0, 20, 20})) << "empty rects still count";
}

TEST(Geometry, InsetAndOffset) {
  Rect a{0, 0, 10, 10};
  EXPECT_EQ(a.insetBy(2, 3), (Rect{2, 3, 6, 4}));
  EXPECT_EQ(a.insetBy(-1, -1), (Rect{-1, -1, 12, 12}));
  EXPECT_EQ(a.insetBy(5, 5), (Rect{5, 5, 0, 0}));
  // An inset of 6 on both sides needs 12 of a width of 10, which gives null; exactly half, as
  // above, leaves an empty rect that keeps its position.
  EXPECT_TRUE(a.insetBy(6, 0).isNull());
  EXPECT_EQ((Rect{10, 10, -10, -10}).insetBy(1, 1), (Rect{1, 1, 8, 8}));
  EXPECT_EQ(a.offsetBy(3, -4), (Rect{3, -4, 10, 10}));
  EXPECT_TRUE(Rect::null().offsetBy(1, 1).isNull());
  EXPECT_TRUE(Rect::null().insetBy(-1, -1).isNull());
}

TEST(Geometry, IntegralGrowsToWholePoints) {
  EXPECT_EQ((Rect{0.5, 1.2, 10.2, 3.3}).integral(), (Rect{0, 1, 11, 4}));
  // The edges are rounded outwards and the size follows from them: x from -0.5 to 0.5 grows to -1
  // to 1, so a width of 1 becomes 2.
  EXPECT_EQ((Rect{-0.5, -1.5, 1, 1}).integral(), (Rect{-1, -2, 2, 2}));
  EXPECT_EQ((Rect{3, 4, 5, 6}).integral(), (Rect{3, 4, 5, 6}));
  EXPECT_EQ((Rect{2.5, 2.5, -1, -1}).integral(), (Rect{1, 1, 2, 2}));
  EXPECT_TRUE(Rect::null().integral().isNull());
}

}  // namespace
}  // namespace velmora
