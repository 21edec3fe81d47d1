#pragma once

// Identity tokens for the live Dock's elements. Accessibility elements carry no durable identity, so a
// tile keeps pointing at the same Dock item only through a token handed on from one read to the next,
// and only when the element is unambiguously the one seen before in the same Dock process. Any doubt
// (no match, two matches, another process, a reset after a failed read) mints a new token, so that a
// click can never land on another window that took the old one's place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

inline constexpr const char* kNativeTokenPrefix = "native-window-";

// "native-window-" and a new random UUID.
std::string newIdentityToken();

// The tokens of one owner's last read. Touched by one thread only (the owning provider's queue).
template <typename Element>
struct NativeWindowIdentityTable {
  // The Dock process the tokens in `current` belong to.
  std::optional<int32_t> process;
  // The elements of the last assignment, in the order given, each with its token.
  std::vector<std::pair<std::string, Element>> current;

  // One token per element, in element order. An element takes its previous token only when exactly
  // one element of the previous read of the same process is the same under `same`; afterwards the
  // table holds exactly this read, so an element missing from one read loses its token for good.
  template <typename Same>
  std::vector<std::string> assignIdentityTokens(const std::vector<Element>& elements,
                                                int32_t processIdentifier, Same&& same) {
    const bool sameProcess = process && *process == processIdentifier;
    std::vector<std::pair<std::string, Element>> next;
    next.reserve(elements.size());
    std::vector<std::string> tokens;
    tokens.reserve(elements.size());
    for (const Element& element : elements) {
      const std::string* previous = nullptr;
      std::size_t matches = 0;
      if (sameProcess) {
        for (const auto& [token, known] : current) {
          if (same(known, element) && ++matches == 1) previous = &token;
        }
      }
      tokens.push_back(matches == 1 ? *previous : newIdentityToken());
      next.emplace_back(tokens.back(), element);
    }
    current = std::move(next);
    process = processIdentifier;
    return tokens;
  }

  void resetIdentityTable() {
    std::vector<std::pair<std::string, Element>>().swap(current);
    process.reset();
  }
};

}  // namespace velmora
