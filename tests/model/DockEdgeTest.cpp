/*
 * Pins how text becomes a DockEdge: only exact lower-case "left" and "right" choose a side, "top",
 * "Left" and empty text give the bottom, and names from dockEdgeName parse back to their edge.
 */
#include <gtest/gtest.h>

#include "model/DockEdge.h"

namespace velmora {
namespace {

TEST(DockEdge, OnlyLeftAndRightNameASideAndEveryOtherTextIsTheBottom) {
  struct Case {
    const char* text;
    DockEdge edge;
  };
  for (const Case& c :
       {Case{"bottom", DockEdge::bottom}, Case{"left", DockEdge::left}, Case{"right", DockEdge::right},
        Case{"top", DockEdge::bottom}, Case{"Left", DockEdge::bottom}, Case{"", DockEdge::bottom}}) {
    EXPECT_EQ(parseDockEdge(c.text), c.edge) << c.text;
  }
  for (DockEdge edge : {DockEdge::bottom, DockEdge::left, DockEdge::right})
    EXPECT_EQ(parseDockEdge(dockEdgeName(edge)), edge);
}

}  // namespace
}  // namespace velmora
