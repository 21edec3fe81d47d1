/*
 * Holds the accessibility objects of one process as nodes with attributes, actions and child
 * lists, and answers messages about them. Methods that set up or inspect the tree lock `mutex_`
 * themselves; those that answer messages work under a lock the caller already holds and passes in.
 * Computed attributes, setters and action handlers are copied out and run with that lock released,
 * so they can change the tree, even the node they belong to. Node lookups go through a one-entry
 * cache that even const methods write, so `find` needs the lock too.
 */
#include "sim/SimAccessibilityTree.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace velmora::sim {

using platform::AXElement;
using platform::AXError;
using platform::AXResult;
using platform::AXValue;

// The root gets the default hash for its identifiers, the same one an application handle gets when
// it is made without a tree, so both kinds agree unless `setHash` changes the root's.
SimAccessibilityTree::SimAccessibilityTree(int32_t processIdentifier) : pid_(processIdentifier) {
  Node& root = nodes_[kApplicationObject];
  root.hash = AXElement::defaultHash(pid_, kApplicationObject);
  root.attributes.slot(platform::ax::kRole).answer = {AXError::success,
                                                      std::string(platform::ax::kApplicationRole)};
}

// The index found in `names_` is used directly in `values_`, so both vectors must stay in step.
// The returned pointer holds only until an attribute is added or erased, as either may move the
// values.
SimAccessibilityTree::Attribute* SimAccessibilityTree::Attributes::find(std::string_view name) {
  // Names are short and mostly told apart by their length or first letters: compared in place, as a
  // call to the library's comparison for each costs more than the comparison.
  for (std::size_t i = 0; i < names_.size(); ++i) {
    const std::string& candidate = names_[i];
    if (candidate.size() != name.size()) continue;
    // For "AXRole" against "AXSize" the lengths match and the scan stops at index 2, short of 6,
    // so the names differ.
    std::size_t at = 0;
    while (at < name.size() && candidate[at] == name[at]) ++at;
    if (at == name.size()) return &values_[i];
  }
  return nullptr;
}

const SimAccessibilityTree::Attribute* SimAccessibilityTree::Attributes::find(std::string_view name) const {
  return const_cast<Attributes*>(this)->find(name);
}

// Finds the attribute or inserts an empty one, keeping the names sorted. Adding "AXPosition" to
// "AXChildren" and "AXRole" gives index 1, and both vectors get their new entry there.
SimAccessibilityTree::Attribute& SimAccessibilityTree::Attributes::slot(std::string_view name) {
  if (Attribute* found = find(name)) return *found;
  const auto at = std::lower_bound(names_.begin(), names_.end(), name);
  // Taken before the insertion, which invalidates `at`.
  const auto index = at - names_.begin();
  names_.emplace(at, name);
  return *values_.emplace(values_.begin() + index);
}

void SimAccessibilityTree::Attributes::erase(std::string_view name) {
  const auto at = std::find(names_.begin(), names_.end(), name);
  if (at == names_.end()) return;
  // The value goes first because its index is worked out from `at`, which erasing the name
  // invalidates.
  values_.erase(values_.begin() + (at - names_.begin()));
  names_.erase(at);
}

SimAccessibilityTree::Node* SimAccessibilityTree::find(ObjectId object) {
  return const_cast<Node*>(std::as_const(*this).find(object));
}

const SimAccessibilityTree::Node* SimAccessibilityTree::find(ObjectId object) const {
  // Messages tend to ask for the same object repeatedly, and this spares them the map lookup.
  // Misses are not cached, so an object added later is found.
  if (foundNode_ && foundObject_ == object) return foundNode_;
  auto it = nodes_.find(object);
  if (it == nodes_.end()) return nullptr;
  foundObject_ = object;
  foundNode_ = const_cast<Node*>(&it->second);
  return foundNode_;
}

// Call with `mutex_` held. The attribute is created when missing, but an unknown object throws,
// unlike in the message methods, which answer with an error.
SimAccessibilityTree::Attribute& SimAccessibilityTree::attributeSlot(ObjectId object, std::string_view name) {
  Node* node = find(object);
  if (!node) throw std::out_of_range("no such accessibility object");
  return node->attributes.slot(name);
}

SimAccessibilityTree::ObjectId SimAccessibilityTree::addNode(ObjectId parent, std::string_view role) {
  std::lock_guard lock(mutex_);
  Node* parentNode = find(parent);
  // Checked before anything changes, so a failed call uses up no identifier and leaves the tree as
  // it was.
  if (!parentNode) throw std::out_of_range("no such accessibility parent");
  // Identifiers only count up, so a handle to a removed object does not come to mean a newer one.
  ObjectId object = nextObject_++;
  parentNode->children.push_back(object);
  // The cached node pointer is kept across this insertion, so `nodes_` has to be a container that
  // leaves its elements in place when it grows.
  Node& node = nodes_[object];
  node.hash = AXElement::defaultHash(pid_, object);
  node.attributes.slot(platform::ax::kRole).answer = {AXError::success, std::string(role)};
  return object;
}

void SimAccessibilityTree::removeNode(ObjectId object) {
  std::lock_guard lock(mutex_);
  // The cached node may be among those erased below, and the cache would then point to freed
  // memory.
  foundNode_ = nullptr;
  std::vector<ObjectId> doomed{object};
  // The list grows while it is walked, hence the index. Removing 2 with children 3 and 4 turns {2}
  // into {2, 3, 4}, and then their children follow. An identifier met twice is already erased and
  // skipped, so even a cycle ends.
  for (std::size_t i = 0; i < doomed.size(); ++i) {
    auto it = nodes_.find(doomed[i]);
    if (it == nodes_.end()) continue;
    for (ObjectId child : it->second.children) doomed.push_back(child);
    nodes_.erase(it);
  }
  // Any node may list a removed object, not just its first parent, so all child lists are swept.
  // Identifiers that never had a node go as well.
  for (auto& [id, node] : nodes_) {
    std::erase_if(node.children, [&](ObjectId child) { return !nodes_.contains(child); });
  }
}

// The list is taken as given, without checking that the children exist. Nodes left out of it
// remain in the tree and can still be reached through their handles.
void SimAccessibilityTree::setChildren(ObjectId object, std::vector<ObjectId> children) {
  std::lock_guard lock(mutex_);
  Node* node = find(object);
  if (!node) throw std::out_of_range("no such accessibility object");
  node->children = std::move(children);
}

std::vector<SimAccessibilityTree::ObjectId> SimAccessibilityTree::children(ObjectId object) const {
  std::lock_guard lock(mutex_);
  const Node* node = find(object);
  // An unknown object gives the same empty list as one without children.
  return node ? node->children : std::vector<ObjectId>{};
}

void SimAccessibilityTree::setAttribute(ObjectId object, std::string_view name, AXValue value) {
  std::lock_guard lock(mutex_);
  Attribute& slot = attributeSlot(object, name);
  slot.answer = {AXError::success, std::move(value).sharing()};
  // A computation takes precedence over the stored answer when the attribute is read, so leaving
  // it would hide the new value. Whether the attribute can be set, and its setter, stay as they
  // were.
  slot.compute = nullptr;
}

// The attribute still exists and is listed among the names; only reading it fails.
void SimAccessibilityTree::setAttributeError(ObjectId object, std::string_view name, AXError error) {
  std::lock_guard lock(mutex_);
  Attribute& slot = attributeSlot(object, name);
  slot.answer = {error, AXValue()};
  slot.compute = nullptr;
}

// The stored answer is left underneath and shows again when an empty `compute` is passed.
void SimAccessibilityTree::setComputedAttribute(ObjectId object, std::string_view name,
                                                ComputedAttribute compute) {
  std::lock_guard lock(mutex_);
  attributeSlot(object, name).compute =
      compute ? std::make_shared<const ComputedAttribute>(std::move(compute)) : nullptr;
}

// Takes the setter and settable state along with the value. For the children attribute, it brings
// back the answer built from the node's child list.
void SimAccessibilityTree::removeAttribute(ObjectId object, std::string_view name) {
  std::lock_guard lock(mutex_);
  if (Node* node = find(object)) {
    node->attributes.erase(name);
  }
}

// Looks only at the stored answer: a computation is not run, and what was stored before it is
// returned.
std::optional<AXValue> SimAccessibilityTree::storedAttribute(ObjectId object, std::string_view name) const {
  std::lock_guard lock(mutex_);
  const Node* node = find(object);
  if (!node) return std::nullopt;
  const Attribute* attribute = node->attributes.find(name);
  if (!attribute || !attribute->answer.succeeded()) return std::nullopt;
  return attribute->answer.value;
}

// Replaces the setter even with an empty one, after which writes go straight into the stored
// answer. An error set by `setSettableError` is lifted.
void SimAccessibilityTree::setSettable(ObjectId object, std::string_view name, bool settable, Setter setter) {
  std::lock_guard lock(mutex_);
  Attribute& slot = attributeSlot(object, name);
  slot.settable = settable;
  slot.settableError.reset();
  slot.setter = std::move(setter);
}

// Affects only the question whether the attribute is settable; an actual write does not look at
// this error.
void SimAccessibilityTree::setSettableError(ObjectId object, std::string_view name, AXError error) {
  std::lock_guard lock(mutex_);
  attributeSlot(object, name).settableError = error;
}

void SimAccessibilityTree::setAction(ObjectId object, std::string_view name, ActionHandler handler) {
  std::lock_guard lock(mutex_);
  Node* node = find(object);
  if (!node) throw std::out_of_range("no such accessibility object");
  auto it = std::find_if(node->actions.begin(), node->actions.end(),
                         [&](const auto& a) { return a.first == name; });
  // A known action keeps its place, so the order in which action names are reported does not
  // change with a new handler.
  if (it != node->actions.end()) {
    it->second = std::move(handler);
  } else {
    node->actions.emplace_back(std::string(name), std::move(handler));
  }
}

void SimAccessibilityTree::removeAction(ObjectId object, std::string_view name) {
  std::lock_guard lock(mutex_);
  if (Node* node = find(object)) {
    std::erase_if(node->actions, [&](const auto& a) { return a.first == name; });
  }
}

// Changes only the reported names; performing an action still goes by the node's real actions.
void SimAccessibilityTree::setActionNamesOverride(ObjectId object, AXResult<AXValue> answer) {
  std::lock_guard lock(mutex_);
  if (Node* node = find(object)) node->actionNamesOverride = std::move(answer);
}

// Handles already given out keep their old hash; later ones carry the new one.
void SimAccessibilityTree::setHash(ObjectId object, std::size_t hash) {
  std::lock_guard lock(mutex_);
  if (Node* node = find(object)) node->hash = hash;
}

void SimAccessibilityTree::setLatency(ObjectId object, std::optional<double> seconds) {
  std::lock_guard lock(mutex_);
  if (Node* node = find(object)) node->latency = seconds;
}

void SimAccessibilityTree::setDefaultLatency(double seconds) {
  std::lock_guard lock(mutex_);
  defaultLatency_ = seconds;
}

// An empty result means there is no such object, not that there is no latency. A node's own
// latency of 0 counts as set and beats a default of 0.5.
std::optional<double> SimAccessibilityTree::latency(const Lock&, ObjectId object) const {
  const Node* node = find(object);
  if (!node) return std::nullopt;
  return node->latency ? *node->latency : defaultLatency_;
}

std::size_t SimAccessibilityTree::hashLocked(ObjectId object) const {
  const Node* node = find(object);
  // Handles to objects that are gone can still be made, and get the default hash.
  return node ? node->hash : AXElement::defaultHash(pid_, object);
}

AXElement SimAccessibilityTree::elementLocked(ObjectId object) const {
  return AXElement(pid_, object, hashLocked(object));
}

AXElement SimAccessibilityTree::element(ObjectId object) const {
  std::lock_guard lock(mutex_);
  return elementLocked(object);
}

// Gives the reader handles of its own, so that a messaging timeout put on one does not carry over
// to the stored value. Handles of this process also pick up the current hash. Needs the lock,
// which is why it uses `elementLocked`: `element` would lock the mutex a second time.
AXValue SimAccessibilityTree::withFreshHandles(const AXValue& value) const {
  auto fresh = [&](const AXElement& e) {
    return e.processIdentifier() == pid_ ? elementLocked(e.object()) : e.freshHandle();
  };
  if (const AXElement* e = value.element()) return fresh(*e);
  if (const auto* list = value.elements()) {
    std::vector<AXElement> out;
    out.reserve(list->size());
    for (const AXElement& e : *list) out.push_back(fresh(e));
    return out;
  }
  return value;
}

// Keeps one handle per child position between calls to save making new ones each time. Needs the
// lock, since it reads the hashes and changes the node's handles.
AXValue SimAccessibilityTree::childrenLocked(Node& node) {
  std::vector<AXElement>& handles = node.childHandles;
  handles.resize(node.children.size());
  std::vector<AXElement> kids;
  kids.reserve(node.children.size());
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    const ObjectId child = node.children[i];
    const std::size_t hash = hashLocked(child);
    AXElement& handle = handles[i];
    // A handle is reused only if no caller still holds it and it names the same child with the
    // same hash. Its timeout is cleared so that it acts like a new one; a handle still in use is
    // replaced here and left untouched for its holder.
    if (handle.isUnshared() && handle.object() == child && handle.hash() == hash) {
      handle.storeMessagingTimeout(0);
    } else {
      handle = AXElement(pid_, child, hash);
    }
    kids.push_back(handle);
  }
  return kids;
}

AXResult<AXValue> SimAccessibilityTree::copyAttributeValue(Lock& held, ObjectId object,
                                                           std::string_view name) {
  Node* node = find(object);
  if (!node) return {AXError::invalidUIElement, {}};
  const Attribute* attribute = node->attributes.find(name);
  if (!attribute) {
    // Reached only when no children attribute was set, so an explicit value or error takes
    // precedence over the node's child list.
    if (name != platform::ax::kChildren) return {AXError::attributeUnsupported, {}};
    return {AXError::success, childrenLocked(*node)};
  }
  if (!attribute->compute) {
    const auto& answer = attribute->answer;
    return {answer.error, answer.succeeded() ? withFreshHandles(answer.value) : AXValue()};
  }
  // Once the lock is released, `attribute` and `node` may no longer be valid; this copy keeps the
  // computation alive while it runs.
  const std::shared_ptr<const ComputedAttribute> compute = attribute->compute;
  held.unlock();
  auto answer = (*compute)();
  if (!answer.succeeded()) return {answer.error, {}};
  // Locked again because making fresh handles reads the nodes. A failed computation has returned
  // by now, with the lock left open.
  held.lock();
  return {answer.error, withFreshHandles(answer.value)};
}

AXResult<AXValue> SimAccessibilityTree::copyAttributeNames(const Lock&, ObjectId object) const {
  const Node* node = find(object);
  if (!node) return {AXError::invalidUIElement, {}};
  std::vector<std::string> names = node->attributes.names();
  // The children attribute can be read on each node, so it is listed even when not stored, then at
  // the end of the sorted names.
  if (std::find(names.begin(), names.end(), platform::ax::kChildren) == names.end())
    names.emplace_back(platform::ax::kChildren);
  return {AXError::success, std::move(names)};
}

AXResult<AXValue> SimAccessibilityTree::copyActionNames(const Lock&, ObjectId object) const {
  const Node* node = find(object);
  if (!node) return {AXError::invalidUIElement, {}};
  if (node->actionNamesOverride) return *node->actionNamesOverride;
  std::vector<std::string> names;
  for (const auto& action : node->actions) names.push_back(action.first);
  return {AXError::success, std::move(names)};
}

AXResult<bool> SimAccessibilityTree::isAttributeSettable(const Lock&, ObjectId object,
                                                         std::string_view name) const {
  const Node* node = find(object);
  if (!node) return {AXError::invalidUIElement, false};
  const Attribute* attribute = node->attributes.find(name);
  if (!attribute) {
    // The built-in children list exists but cannot be set: the question succeeds and the answer is
    // false.
    return {name == platform::ax::kChildren ? AXError::success : AXError::attributeUnsupported, false};
  }
  if (attribute->settableError) return {*attribute->settableError, false};
  return {AXError::success, attribute->settable};
}

AXError SimAccessibilityTree::setAttributeValue(Lock& held, ObjectId object, std::string_view name,
                                                const AXValue& value) {
  Node* node = find(object);
  if (!node) return AXError::invalidUIElement;
  Attribute* found = node->attributes.find(name);
  if (!found) return AXError::attributeUnsupported;
  Attribute& slot = *found;
  // A missing attribute and a read-only one give different errors, so the existence check has to
  // come first.
  if (!slot.settable) return AXError::illegalArgument;
  if (!slot.setter) {
    slot.answer = {AXError::success, AXValue(value).sharing()};
    // Without this, a computed attribute would report success for the write and go on returning
    // its computed value.
    slot.compute = nullptr;
    return AXError::success;
  }
  // Copied because the setter may replace itself or remove the node once the lock is released.
  // Storing the value is then up to the setter; its error is the answer.
  Setter setter = slot.setter;
  held.unlock();
  return setter(value);
}

AXError SimAccessibilityTree::performAction(Lock& held, ObjectId object, std::string_view name) {
  const Node* node = find(object);
  if (!node) return AXError::invalidUIElement;
  auto it = std::find_if(node->actions.begin(), node->actions.end(),
                         [&](const auto& a) { return a.first == name; });
  if (it == node->actions.end()) return AXError::actionUnsupported;
  // An action registered without a handler succeeds and does nothing.
  if (!it->second) return AXError::success;
  ActionHandler handler = it->second;
  // The handler can call the tree's locking methods only with the lock released, and the copy
  // outlives the action if the handler removes it.
  held.unlock();
  return handler();
}

}  // namespace velmora::sim
