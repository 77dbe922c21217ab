/*
 * Keeps one optional per cell index in a vector; the filled ones are the entries and count_ is
 * their number. Lookups go through Has, which accepts any index, while operator[] grows the array
 * to reach a new one. Iterators are a map pointer and an index that skips empty slots, so erasing
 * leaves them usable. Growth may move the values: references into the map, and an end() taken
 * earlier, must not be used after it.
 */
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// A map from cell index to a value, kept in one array: a board of up to a few hundred cells
// changes its entries all the time while dots fall, and an array entry costs no allocation.
// Iteration runs in index order, like an ordered map; negative indices are never present.
template <class T>
class CellMap {
 public:
  using value_type = std::pair<const int, T>;

  class iterator {
   public:
    iterator(CellMap* m, size_t i) : m_(m), i_(i) { Skip(); }
    // The pair is built on the spot: the index is a copy but the value a reference, so writing to
    // it changes the map.
    std::pair<int, T&> operator*() const { return {static_cast<int>(i_), *m_->slots_[i_]}; }
    // Holds the temporary pair, so that it->second has something to point at until the expression
    // ends.
    struct Arrow {
      std::pair<int, T&> p;
      const std::pair<int, T&>* operator->() const { return &p; }
    };
    Arrow operator->() const { return {**this}; }
    iterator& operator++() {
      ++i_;
      Skip();
      return *this;
    }
    // Compares positions only, so iterators of different maps must not be mixed.
    bool operator==(const iterator& o) const { return i_ == o.i_; }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }
    size_t index() const { return i_; }

   private:
    // Stops at the next filled slot or at the array's size, which is end(); begin() of a map
    // without entries therefore equals end().
    void Skip() {
      while (i_ < m_->slots_.size() && !m_->slots_[i_]) ++i_;
    }
    CellMap* m_;
    size_t i_;
  };

  class const_iterator {
   public:
    const_iterator(const CellMap* m, size_t i) : m_(m), i_(i) { Skip(); }
    std::pair<int, const T&> operator*() const { return {static_cast<int>(i_), *m_->slots_[i_]}; }
    struct Arrow {
      std::pair<int, const T&> p;
      const std::pair<int, const T&>* operator->() const { return &p; }
    };
    Arrow operator->() const { return {**this}; }
    const_iterator& operator++() {
      ++i_;
      Skip();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }
    bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

   private:
    void Skip() {
      while (i_ < m_->slots_.size() && !m_->slots_[i_]) ++i_;
    }
    const CellMap* m_;
    size_t i_;
  };

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, slots_.size()}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, slots_.size()}; }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  size_t count(int i) const { return Has(i) ? 1 : 0; }
  iterator find(int i) { return Has(i) ? iterator(this, static_cast<size_t>(i)) : end(); }
  const_iterator find(int i) const { return Has(i) ? const_iterator(this, static_cast<size_t>(i)) : end(); }
  T& at(int i) {
    if (!Has(i)) throw std::out_of_range("no entry for this cell");
    return *slots_[static_cast<size_t>(i)];
  }
  const T& at(int i) const {
    if (!Has(i)) throw std::out_of_range("no entry for this cell");
    return *slots_[static_cast<size_t>(i)];
  }
  // Creates a missing entry with an empty value (0 for int, false for bool); to look without
  // adding, use find or count. A negative index throws.
  T& operator[](int i) {
    Grow(i);
    auto& slot = slots_[static_cast<size_t>(i)];
    if (!slot) {
      slot.emplace();
      ++count_;
    }
    return *slot;
  }
  // Adds the entry only when the cell has none.
  std::pair<iterator, bool> try_emplace(int i, T value) {
    if (Has(i)) return {find(i), false};
    (*this)[i] = std::move(value);
    return {find(i), true};
  }
  size_t erase(int i) {
    if (!Has(i)) return 0;
    slots_[static_cast<size_t>(i)].reset();
    --count_;
    return 1;
  }
  iterator erase(iterator it) {
    // `it` must not be end(). The slot stays in place, so stepping on from it reaches the next
    // entry.
    erase(static_cast<int>(it.index()));
    return ++it;
  }
  // Keeps the array: refilling it costs nothing.
  void clear() {
    for (auto& s : slots_) s.reset();
    count_ = 0;
  }
  friend bool operator==(const CellMap& a, const CellMap& b) {
    // With equal counts, finding each entry of a in b is enough; the arrays may differ in length.
    if (a.count_ != b.count_) return false;
    for (auto [i, v] : a)
      if (!b.Has(i) || !(b.at(i) == v)) return false;
    return true;
  }

 private:
  bool Has(int i) const {
    return i >= 0 && static_cast<size_t>(i) < slots_.size() && slots_[static_cast<size_t>(i)];
  }
  void Grow(int i) {
    if (i < 0) throw std::out_of_range("a cell index is never negative");
    // Index 20 on a fresh map makes 21 slots, all still empty.
    if (static_cast<size_t>(i) >= slots_.size()) slots_.resize(static_cast<size_t>(i) + 1);
  }
  std::vector<std::optional<T>> slots_;
  size_t count_ = 0;
};
