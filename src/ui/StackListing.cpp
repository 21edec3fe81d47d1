/*
 * Orders the items of a folder stack and hands back their URLs. sortStackItems sorts with
 * stackItemPrecedes, which picks dates, kinds or names as its first key and falls back to the file
 * name when that key ties. Names and kinds both go through localizedStandardCompare, which walks
 * two strings in step and takes digit runs as whole numbers.
 */
#include "ui/StackListing.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

namespace velmora {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char folded(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Moves `at` past the whole run but returns it without leading zeros, keeping one digit for a run
// of zeros: "007" gives "7" and "000" gives "0".
std::string_view digitRun(std::string_view text, size_t& at) {
  size_t start = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  std::string_view run = text.substr(start, at - start);
  while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
  return run;
}

std::string fileName(const Url& url) {
  return url.lastPathComponent();
}

int compareNames(const StackItem& a, const StackItem& b) {
  return localizedStandardCompare(fileName(a.url), fileName(b.url));
}

// Name and kind have no date, so they give nullopt, the same as a date the file system did not
// supply.
std::optional<double> dateFor(const StackItem& item, DockStackSort sort) {
  switch (sort) {
    case DockStackSort::added:
      return item.values.addedToDirectoryDate;
    case DockStackSort::modified:
      return item.values.contentModificationDate;
    case DockStackSort::created:
      return item.values.creationDate;
    default:
      return std::nullopt;
  }
}

}  // namespace

int localizedStandardCompare(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::string_view left = digitRun(a, i);
      std::string_view right = digitRun(b, j);
      // Without leading zeros the longer run is the larger number, so "file9" comes before
      // "file10" and no run is too long to compare. Runs of equal length compare digit by digit.
      if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
      if (int order = left.compare(right); order != 0) return order < 0 ? -1 : 1;
      continue;
    }
    char left = folded(a[i++]);
    char right = folded(b[j++]);
    if (left != right) return static_cast<unsigned char>(left) < static_cast<unsigned char>(right) ? -1 : 1;
  }
  // One string has run out with all before it equal, so the longer one comes last. "a01" and "a1"
  // both end here and compare as 0.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool stackItemPrecedes(const StackItem& a, const StackItem& b, DockStackSort sort) {
  switch (sort) {
    case DockStackSort::name:
      return compareNames(a, b) < 0;
    case DockStackSort::added:
    case DockStackSort::modified:
    case DockStackSort::created: {
      // Below any real date, so under newest first the undated items gather at the end, ordered by
      // name among themselves.
      constexpr double distantPast = std::numeric_limits<double>::lowest();
      double left = dateFor(a, sort).value_or(distantPast);
      double right = dateFor(b, sort).value_or(distantPast);
      if (left == right) return compareNames(a, b) < 0;
      return left > right;
    }
    case DockStackSort::kind: {
      int order = localizedStandardCompare(a.values.localizedTypeDescription.value_or(""),
                                           b.values.localizedTypeDescription.value_or(""));
      if (order == 0) return compareNames(a, b) < 0;
      return order < 0;
    }
  }
  return false;
}

std::vector<Url> sortStackItems(std::vector<StackItem> items, DockStackSort sort) {
  std::stable_sort(items.begin(), items.end(),
                   [sort](const StackItem& a, const StackItem& b) { return stackItemPrecedes(a, b, sort); });
  std::vector<Url> urls;
  urls.reserve(items.size());
  // The URLs are moved out only after sorting, because the comparator reads them for the names.
  for (StackItem& item : items) urls.push_back(std::move(item.url));
  return urls;
}

}  // namespace velmora
