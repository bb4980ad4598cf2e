// A static notification: a list of callbacks bound to objects, raised in subscription order.
// Unsubscribing removes the most recently added entry equal to the given one (same object, same
// operation); removing one that is not there changes nothing. A subscriber that is a component and
// has been destroyed is skipped instead of being called on freed memory.
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/scene/Component.h"

namespace kx {

template <class... Args>
class Notification {
public:
    template <class T>
    void Subscribe(T* target, void (T::*fn)(Args...)) {
        Entry e;
        e.target = target;
        e.type = std::type_index(typeid(T));
        e.key = KeyOf(fn);
        if constexpr (std::is_base_of_v<Component, T>) e.alive = target->anchor();
        e.call = [target, fn](Args... a) { (target->*fn)(a...); };
        entries_.push_back(std::move(e));
    }
    template <class T>
    void Unsubscribe(T* target, void (T::*fn)(Args...)) {
        std::string key = KeyOf(fn);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->target == target && it->type == std::type_index(typeid(T)) && it->key == key) {
                entries_.erase(std::next(it).base());
                return;
            }
    }
    // Free callbacks (tests, tools); they stay until Clear.
    void Subscribe(std::function<void(Args...)> fn) {
        Entry e;
        e.call = std::move(fn);
        entries_.push_back(std::move(e));
    }
    void Raise(Args... args) {
        auto copy = entries_;  // a handler may subscribe or unsubscribe while we raise
        for (auto& e : copy) {
            if (e.alive && !e.alive->component) continue;
            e.call(args...);
        }
    }
    size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        void* target = nullptr;
        std::type_index type = std::type_index(typeid(void));
        std::string key;
        std::shared_ptr<Anchor> alive;
        std::function<void(Args...)> call;
    };
    template <class F>
    static std::string KeyOf(F fn) {
        std::string k(sizeof(F), '\0');
        std::memcpy(k.data(), &fn, sizeof(F));
        return k;
    }
    std::vector<Entry> entries_;
};

}  // namespace kx
