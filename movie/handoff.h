#pragma once
// Items handed from any thread to one taker without a lock: put() never
// waits for the taker, nor the taker for put(), so neither thread can be
// held up by the other being descheduled. Any thread may put; one thread
// at a time takes.
#include <algorithm>
#include <atomic>
#include <vector>

namespace vidrex {

template <typename T>
class handoff {
public:
    handoff() = default;
    ~handoff() { take(); }
    handoff(const handoff&) = delete;
    handoff& operator=(const handoff&) = delete;

    void put(T item)
    {
        node* n = new node{std::move(item), head_.load(std::memory_order_relaxed)};
        while (!head_.compare_exchange_weak(n->next, n, std::memory_order_release, std::memory_order_relaxed)) {
        }
    }

    // Everything put so far, oldest first.
    std::vector<T> take()
    {
        node* n = head_.exchange(nullptr, std::memory_order_acquire);
        std::vector<T> items;
        while (n) {
            items.push_back(std::move(n->item));
            node* next = n->next;
            delete n;
            n = next;
        }
        std::reverse(items.begin(), items.end());
        return items;
    }

private:
    struct node {
        T item;
        node* next;
    };
    std::atomic<node*> head_{nullptr};  // the newest item
};

}  // namespace vidrex
