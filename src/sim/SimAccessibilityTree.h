#pragma once

// The Accessibility tree of one simulated process instance: nodes with attributes, actions, settable
// flags, children, hashes and latencies. SimAccessibility answers calls from it; whoever simulates the
// process (the Dock, an app) builds and changes it. A relaunched process gets a new tree, so its
// elements are new identities. Thread-safe: handlers and computed attributes run without the lock,
// so they may change the tree.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Accessibility.h"

namespace velmora::sim {

class SimAccessibilityTree {
 public:
  using ObjectId = uint64_t;
  // The application element's object; createApplication hands out handles to it.
  static constexpr ObjectId kApplicationObject = 1;

  using ComputedAttribute = std::function<platform::AXResult<platform::AXValue>()>;
  using ActionHandler = std::function<platform::AXError()>;
  using Setter = std::function<platform::AXError(const platform::AXValue&)>;

  // A tree holding only the application element with role "AXApplication".
  explicit SimAccessibilityTree(int32_t processIdentifier);
  SimAccessibilityTree(const SimAccessibilityTree&) = delete;
  SimAccessibilityTree& operator=(const SimAccessibilityTree&) = delete;

  int32_t processIdentifier() const { return pid_; }

  // A new node with `role`, appended to `parent`'s children. Object ids are never reused.
  ObjectId addNode(ObjectId parent, std::string_view role);
  // Removes the node and everything below it, and every mention in a child list; handles to them
  // then answer "invalid element".
  void removeNode(ObjectId object);
  // Children in order; repeats and cycles are allowed, for walks that must cope with them.
  void setChildren(ObjectId object, std::vector<ObjectId> children);
  std::vector<ObjectId> children(ObjectId object) const;

  void setAttribute(ObjectId object, std::string_view name, platform::AXValue value);
  // Every read of the attribute answers this error (the attribute still counts as present).
  void setAttributeError(ObjectId object, std::string_view name, platform::AXError error);
  // Read answers come from `compute`, evaluated at the time of each read.
  void setComputedAttribute(ObjectId object, std::string_view name, ComputedAttribute compute);
  void removeAttribute(ObjectId object, std::string_view name);
  // The stored value (not computed ones), for the simulation's own bookkeeping.
  std::optional<platform::AXValue> storedAttribute(ObjectId object, std::string_view name) const;

  // Settable answers: true stores written values; `setter` (optional) decides instead.
  void setSettable(ObjectId object, std::string_view name, bool settable, Setter setter = nullptr);
  void setSettableError(ObjectId object, std::string_view name, platform::AXError error);

  // An action, listed in the action names in the order added. Without a handler it succeeds.
  void setAction(ObjectId object, std::string_view name, ActionHandler handler = nullptr);
  void removeAction(ObjectId object, std::string_view name);
  // What a copy of the action names answers instead of the list (an error, no value, a wrong type).
  void setActionNamesOverride(ObjectId object, platform::AXResult<platform::AXValue> answer);

  // The element's hash, for collisions; by default a mix of process and object.
  void setHash(ObjectId object, std::size_t hash);
  // Seconds each message to this element takes; unset nodes take the tree's latency.
  void setLatency(ObjectId object, std::optional<double> seconds);
  void setDefaultLatency(double seconds);

  // A new handle to the element (no timeout of its own).
  platform::AXElement element(ObjectId object) const;

  // What SimAccessibility holds through one message, so that the existence check, the latency and
  // the answer take the tree's lock once.
  using Lock = std::unique_lock<std::mutex>;
  Lock lock() const { return Lock(mutex_); }
  // The object's latency; nothing when the tree has no such object.
  std::optional<double> latency(const Lock& held, ObjectId object) const;

  // The calls, as SimAccessibility makes them after trust, timing and validity of the process, with
  // `held` locked. They let go of it to run computed attributes, setters and action handlers, which
  // may change the tree. An unknown object answers "invalid element".
  platform::AXResult<platform::AXValue> copyAttributeValue(Lock& held, ObjectId object,
                                                           std::string_view name);
  platform::AXResult<platform::AXValue> copyAttributeNames(const Lock& held, ObjectId object) const;
  platform::AXResult<platform::AXValue> copyActionNames(const Lock& held, ObjectId object) const;
  platform::AXResult<bool> isAttributeSettable(const Lock& held, ObjectId object,
                                               std::string_view name) const;
  platform::AXError setAttributeValue(Lock& held, ObjectId object, std::string_view name,
                                      const platform::AXValue& value);
  platform::AXError performAction(Lock& held, ObjectId object, std::string_view name);

 private:
  struct Attribute {
    platform::AXResult<platform::AXValue> answer;
    // Shared, so that a read takes it out from under the lock without copying what it holds.
    std::shared_ptr<const ComputedAttribute> compute;
    std::optional<platform::AXError> settableError;
    bool settable = false;
    Setter setter;
  };
  // A node's attributes in name order. A Dock item has about ten, so a scan of the names (told apart
  // by their lengths, mostly) beats a search tree, and the names lie together for it.
  class Attributes {
   public:
    Attribute* find(std::string_view name);
    const Attribute* find(std::string_view name) const;
    // Inserted in name order when missing.
    Attribute& slot(std::string_view name);
    void erase(std::string_view name);
    const std::vector<std::string>& names() const { return names_; }

   private:
    std::vector<std::string> names_;
    std::vector<Attribute> values_;  // parallel to names_
  };
  struct Node {
    std::vector<ObjectId> children;
    Attributes attributes;
    std::vector<std::pair<std::string, ActionHandler>> actions;
    std::optional<platform::AXResult<platform::AXValue>> actionNamesOverride;
    std::size_t hash = 0;
    std::optional<double> latency;
    // The handles the last read of the children handed out, parallel to `children` where they still
    // match. One that nobody else holds any more is handed out again: it cannot be told from a new
    // handle, and a walk of the Dock then makes none.
    std::vector<platform::AXElement> childHandles;
  };

  Node* find(ObjectId object);
  const Node* find(ObjectId object) const;
  Attribute& attributeSlot(ObjectId object, std::string_view name);
  // Values hold element references as (pid, object); each read hands out new handles with the
  // current hashes.
  platform::AXValue withFreshHandles(const platform::AXValue& value) const;
  platform::AXElement elementLocked(ObjectId object) const;
  std::size_t hashLocked(ObjectId object) const;
  platform::AXValue childrenLocked(Node& node);

  const int32_t pid_;
  mutable std::mutex mutex_;
  std::unordered_map<ObjectId, Node> nodes_;
  // The node found last: a message looks its element up for the latency and again for the answer.
  // Nodes stay where they are until erased, so only removeNode forgets it.
  mutable ObjectId foundObject_ = 0;
  mutable Node* foundNode_ = nullptr;
  ObjectId nextObject_ = kApplicationObject + 1;
  double defaultLatency_ = 0;
};

}  // namespace velmora::sim
