#pragma once
// A short list of plain values kept inside its owner while it holds at most `Inline` of them,
// and on the heap beyond. An element's nodes and pin voltages are read on every simulation step;
// in a heap block of their own each would cost one more cache miss per element.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace kestrovale {

template <class T, std::size_t Inline>
class InlineList {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    InlineList() = default;
    InlineList(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    InlineList(const InlineList& other) { assign(other.begin(), other.end()); }
    InlineList& operator=(const InlineList& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    InlineList& operator=(std::initializer_list<T> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    InlineList& operator=(const std::vector<T>& values) {
        assign(values.begin(), values.end());
        return *this;
    }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T* data() { return first; }
    const T* data() const { return first; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + count; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + count; }

    friend bool operator==(const InlineList& list, const std::vector<T>& values) {
        return std::equal(list.begin(), list.end(), values.begin(), values.end());
    }

    void clear() { count = 0; }
    void push_back(T value) {
        reserve(count + 1);
        data()[count++] = value;
    }
    void assign(std::size_t n, T value) {
        reserve(n);
        count = std::uint32_t(n);
        std::fill(begin(), end(), value);
    }
    template <std::input_iterator Iterator>
    void assign(Iterator first, Iterator last) {
        reserve(std::size_t(std::distance(first, last)));
        count = std::uint32_t(std::copy(first, last, data()) - data());
    }

private:
    // The heap block is kept once made: a list that outgrew the inline room stays on the heap.
    bool spilled() const { return capacity > Inline; }
    void reserve(std::size_t n) {
        if (n <= std::max<std::size_t>(capacity, Inline)) return;
        const std::size_t grown = std::max(n, 2 * std::size_t(capacity));
        std::unique_ptr<T[]> block(new T[grown]);
        std::copy(begin(), end(), block.get());
        spill = std::move(block);
        first = spill.get();
        capacity = std::uint32_t(grown);
    }

    // items or the heap block: the steps read every element's lists, and a pointer saves them a
    // test per read. A copy points at its own items (the copy operations are the assigning ones).
    // It comes first, next to the items, so that reading both touches no further cache line.
    T* first = items;
    T items[Inline] = {};
    std::uint32_t count = 0;
    std::uint32_t capacity = 0; // of the heap block; 0 while there is none
    std::unique_ptr<T[]> spill;
};

} // namespace kestrovale
