#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Url.h"
#include "model/DockStackOptions.h"
#include "platform/Files.h"

namespace velmora {

// One listed folder item with the values its stack sorts by.
struct StackItem {
  Url url;
  platform::FileResourceValues values;
};

// The Finder's ordering of names: runs of digits compare by value, letters ignore case. Returns
// <0, 0 or >0.
int localizedStandardCompare(std::string_view a, std::string_view b);

// Whether a comes before b under the sort: by file name; by a date, newest first, a missing date
// counting as the distant past and equal dates falling back to the name; or by kind ascending, a
// missing kind counting as empty and equal kinds falling back to the name.
bool stackItemPrecedes(const StackItem& a, const StackItem& b, DockStackSort sort);

// The items' URLs in the sort's order (a stable sort, so full ties keep the listing's order).
std::vector<Url> sortStackItems(std::vector<StackItem> items, DockStackSort sort);

}  // namespace velmora
