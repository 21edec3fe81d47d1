/*
 * Checks how views convert coordinates, find the view under a point, resize with their superview,
 * clip one another and own their subviews, and then how a window places such a tree on the screen.
 * Y grows upwards except inside a flipped view, where it grows downwards from the top edge.
 * Passing a null view to a conversion means the coordinates at the top of the tree, which are the
 * window's once the tree is in one. Subviews are kept from back to front and owned by their
 * superview, which is why several tests watch them through weak pointers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kit/KitTestMac.h"
#include "kit/View.h"
#include "kit/Window.h"

namespace velmora::kit {
namespace {

// Measures y from its top edge. Only the views directly inside it have their frames read that way;
// each of them still uses its own orientation for its own points.
class FlippedView : public View {
 public:
  using View::View;
  bool isFlipped() const override { return true; }
};

// A root (400 × 300) holding A (at 50, 40) with B inside it, and a flipped F (at 200, 100) with C.
struct Tree {
  Tree() {
    root->addSubview(a);
    a->addSubview(b);
    root->addSubview(f);
    f->addSubview(c);
  }
  std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 400, 300));
  std::shared_ptr<View> a = std::make_shared<View>(Rect(50, 40, 200, 100));
  std::shared_ptr<View> b = std::make_shared<View>(Rect(10, 20, 50, 30));
  std::shared_ptr<View> f = std::make_shared<FlippedView>(Rect(200, 100, 100, 60));
  std::shared_ptr<View> c = std::make_shared<View>(Rect(10, 10, 20, 20));
};

TEST(ViewGeometry, PointsConvertThroughFramesBoundsOriginsAndFlippedViews) {
  Tree t;
  // Each step adds a frame origin: 5, 5 in B is 15, 25 in A and 65, 65 in the root.
  EXPECT_EQ(t.b->convertPointToView({5, 5}, nullptr), (Point{65, 65}));
  // A flipped superview measures its subview's frame from its top edge.
  EXPECT_EQ(t.c->convertPointToView({0, 0}, nullptr), (Point{210, 130}));
  // C's frame spans y 10 to 30 from F's top edge, which lies at 160 in the root, so C covers 130
  // to 150 there. C itself is not flipped, so its y 20 is its top edge.
  EXPECT_EQ(t.c->convertPointToView({0, 20}, nullptr), (Point{210, 150}));
  EXPECT_EQ(t.f->convertPointToView({0, 0}, nullptr), (Point{200, 160}));
  EXPECT_EQ(t.c->convertRectToView(t.c->bounds(), nullptr), Rect(210, 130, 20, 20));
  // A rectangle's origin has to change corners when the orientation changes: the top ten points of
  // F run from 150 to 160 in the root, and the result starts at 150.
  EXPECT_EQ(t.f->convertRectToView(Rect(0, 0, 10, 10), nullptr), Rect(200, 150, 10, 10));

  // Between two views, both ways.
  EXPECT_EQ(t.b->convertPointToView({5, 5}, t.c.get()), (Point{-145, -65}));
  // Both directions go through the common root: 65, 65 less C's corner at 210, 130 gives -145,
  // -65.
  EXPECT_EQ(t.c->convertPointFromView({5, 5}, t.b.get()), (Point{-145, -65}));
  EXPECT_EQ(t.b->convertPointFromView({210, 130}, nullptr), (Point{150, 70}));

  // Moving A's bounds origin moves what A shows, not A.
  t.a->setBoundsOrigin({100, 0});
  EXPECT_EQ(t.a->frame(), Rect(50, 40, 200, 100));
  // B's x of 10 is now measured from a bounds origin of 100, so the point lands at 50 + 10 - 100 +
  // 5 = -35. Y is unchanged.
  EXPECT_EQ(t.b->convertPointToView({5, 5}, nullptr), (Point{-35, 65}));
}

TEST(ViewGeometry, HitTestingFindsTheDeepestFrontmostVisibleViewByFrame) {
  Tree t;
  // The point is given in the coordinates of the receiver's superview. The root's frame starts at
  // 0, 0, so here these equal its own.
  EXPECT_EQ(t.root->hitTest({65, 65}), t.b.get());
  EXPECT_EQ(t.root->hitTest({100, 45}), t.a.get());
  EXPECT_EQ(t.root->hitTest({5, 5}), t.root.get());
  EXPECT_EQ(t.root->hitTest({500, 5}), nullptr);

  // The lower edge is outside and the upper edge inside, as the user sees it: in a flipped
  // superview that is the frame's maximum y.
  EXPECT_EQ(t.root->hitTest({60, 60}), t.a.get());
  EXPECT_EQ(t.root->hitTest({60, 90}), t.b.get());
  // C covers y 130 to 150 in the root. Its upper edge at 150 belongs to it, and the point at 130
  // falls through to F.
  EXPECT_EQ(t.root->hitTest({215, 150}), t.c.get());
  EXPECT_EQ(t.root->hitTest({215, 130}), t.f.get());

  // Later subviews lie in front; hidden views and everything in them are skipped.
  auto front = std::make_shared<View>(Rect(0, 0, 60, 40));
  t.b->addSubview(front);
  EXPECT_EQ(t.root->hitTest({65, 65}), front.get());
  front->setHidden(true);
  EXPECT_EQ(t.root->hitTest({65, 65}), t.b.get());
  // B is not hidden itself, but hiding A takes its whole subtree out of hit testing, so the root
  // is what remains.
  t.a->setHidden(true);
  EXPECT_EQ(t.root->hitTest({65, 65}), t.root.get());
  EXPECT_TRUE(t.b->isHiddenOrHasHiddenAncestor());
}

// The parent grows by 100 in width. The centred view has two flexible margins and shares the
// growth between them, so its x goes from 20 to 70 and its width stays 60. A view without a mask
// keeps its frame.
TEST(ViewGeometry, AutoresizingFollowsTheSuperviewBySizableParts) {
  auto parent = std::make_shared<View>(Rect(0, 0, 100, 50));
  auto filling = std::make_shared<View>(Rect(0, 0, 100, 50));
  filling->setAutoresizingMask(Autoresizing::widthSizable | Autoresizing::heightSizable);
  auto centred = std::make_shared<View>(Rect(20, 0, 60, 10));
  centred->setAutoresizingMask(Autoresizing::minXMargin | Autoresizing::maxXMargin);
  auto fixed = std::make_shared<View>(Rect(5, 5, 10, 10));
  parent->addSubview(filling);
  parent->addSubview(centred);
  parent->addSubview(fixed);

  parent->setFrameSize({200, 80});
  EXPECT_EQ(filling->frame(), Rect(0, 0, 200, 80));
  EXPECT_EQ(centred->frame(), Rect(70, 0, 60, 10));
  EXPECT_EQ(fixed->frame(), Rect(5, 5, 10, 10));

  // With resizing switched off the parent can shrink below its subview, which keeps the 200 by 80
  // it had reached.
  parent->setAutoresizesSubviews(false);
  parent->setFrameSize({100, 50});
  EXPECT_EQ(filling->frame(), Rect(0, 0, 200, 80));
}

// The child reaches 50 points beyond the root, so a 50 by 50 corner is left. The grandchild starts
// at x 60 in the child, past that corner, and nothing of it shows, although it lies within the
// child's own bounds.
TEST(ViewGeometry, VisibleRectIsWhatNoSuperviewCutsOff) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto child = std::make_shared<View>(Rect(50, 50, 100, 100));
  auto grandchild = std::make_shared<View>(Rect(60, 0, 40, 40));
  root->addSubview(child);
  child->addSubview(grandchild);
  EXPECT_EQ(child->visibleRect(), Rect(0, 0, 50, 50));
  EXPECT_EQ(grandchild->visibleRect(), Rect());
}

TEST(ViewGeometry, HierarchyMovesViewsAndOwnsThemThroughTheSuperview) {
  auto first = std::make_shared<View>(Rect(0, 0, 10, 10));
  auto second = std::make_shared<View>(Rect(0, 0, 10, 10));
  auto child = std::make_shared<View>(Rect(0, 0, 5, 5));
  std::weak_ptr<View> weakChild = child;
  first->addSubview(child);
  // Moving the pointer in leaves the new superview as the child's only owner. The child has to
  // leave its old superview without being destroyed on the way.
  second->addSubview(std::move(child));
  EXPECT_TRUE(first->subviews().empty());
  ASSERT_EQ(second->subviews().size(), 1u);
  EXPECT_EQ(weakChild.lock()->superview(), second.get());

  // A view cannot hold one of its ancestors.
  weakChild.lock()->addSubview(second);
  EXPECT_EQ(second->superview(), nullptr);

  auto below = std::make_shared<View>();
  auto between = std::make_shared<View>();
  // Without a sibling to refer to, below means behind all the others. The next call places its
  // view directly in front of the one named.
  second->addSubview(below, View::Position::below, nullptr);
  second->addSubview(between, View::Position::above, below.get());
  EXPECT_EQ(second->subviews(), (std::vector<std::shared_ptr<View>>{below, between, weakChild.lock()}));

  // Removing keeps a view alive while someone else holds it; the superview is its last owner otherwise.
  auto held = weakChild.lock();
  held->removeFromSuperview();
  EXPECT_EQ(held->superview(), nullptr);
  held.reset();
  EXPECT_TRUE(weakChild.expired());
  // Once the local pointer is dropped, the superview is the last owner, so destroying it has to
  // destroy this subview as well.
  std::weak_ptr<View> weakBelow = below;
  below.reset();
  second.reset();
  EXPECT_TRUE(weakBelow.expired());
}

TEST(ViewGeometry, WindowsPlaceTheirContentViewAndConvertToTheScreen) {
  testing::KitTestMac mac;
  auto panel = mac.panel(Rect(100, 200, 300, 50));
  View* content = panel->contentView();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->frame(), Rect(0, 0, 300, 50));
  auto filling = std::make_shared<View>(Rect(0, 0, 300, 50));
  filling->setAutoresizingMask(Autoresizing::widthSizable | Autoresizing::heightSizable);
  auto tile = std::make_shared<View>(Rect(20, 5, 40, 40));
  content->addSubview(filling);
  filling->addSubview(tile);
  EXPECT_EQ(tile->window(), panel.get());

  // The tile fills neither window nor view: its 20, 5 inside the window plus the panel's 100, 200
  // gives 120, 205 on the screen.
  EXPECT_EQ(panel->convertRectToScreen(tile->convertRectToView(tile->bounds(), nullptr)),
            Rect(120, 205, 40, 40));
  EXPECT_EQ(tile->convertPointFromView(panel->convertPointFromScreen({130, 215}), nullptr), (Point{10, 10}));

  // One call has to reach three places: the content view, the subview that resizes with it through
  // its mask, and the window server's own record of the frame.
  panel->setFrame(Rect(0, 0, 400, 60), true);
  EXPECT_EQ(content->frame(), Rect(0, 0, 400, 60));
  EXPECT_EQ(filling->frame(), Rect(0, 0, 400, 60));
  EXPECT_EQ(mac.server().ownWindow(panel->windowNumber())->description.frame, Rect(0, 0, 400, 60));

  // A new content view takes the window's size; the old one leaves the window.
  auto bar = std::make_shared<View>(Rect(5, 5, 10, 10));
  // The plain pointer taken earlier dangles once the content view is replaced, so a weak pointer
  // is needed to see that the window was its last owner. The filling view is also held by the test
  // and survives, detached.
  std::weak_ptr<View> oldContent = content->sharedAs<View>();
  panel->setContentView(bar);
  EXPECT_EQ(bar->frame(), Rect(0, 0, 400, 60));
  EXPECT_TRUE(oldContent.expired());
  EXPECT_EQ(filling->superview(), nullptr);
  EXPECT_EQ(tile->window(), nullptr);
}

}  // namespace
}  // namespace velmora::kit
