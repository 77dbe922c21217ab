#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/config_parser.h"

// A table row with an integer key.
class ConfigRecord {
 public:
  virtual ~ConfigRecord() = default;
  virtual int Key() const = 0;
};

// One loaded table: rows load on first use and are indexed by key (a later row with the same key
// wins the index). Nothing reloads a table during a run.
template <class R>
class ConfigTable {
 public:
  virtual ~ConfigTable() = default;

  virtual bool IsEnabled() const { return false; }
  virtual std::string_view TableName() const = 0;

  // The rows, or null when the table is disabled or failed to load.
  const std::vector<R>* LoadRows() {
    if (!IsEnabled()) return nullptr;
    if (!loaded_) {
      loaded_ = true;
      Rows_ = ConfigParser::Parse<R>(TableName());
      BuildIndex();
    }
    return Rows_ ? &*Rows_ : nullptr;
  }

  void BuildIndex() {
    if (!Rows_) return;
    Index_.clear();
    for (size_t i = 0; i < Rows_->size(); ++i) Index_[(*Rows_)[i].Key()] = i;
  }

  const R* FindRow(int key) {
    if (!IsEnabled() || !LoadRows()) return nullptr;
    auto it = Index_.find(key);
    return it == Index_.end() ? nullptr : &(*Rows_)[it->second];
  }

 protected:
  std::optional<std::vector<R>> Rows_;
  std::unordered_map<int, size_t> Index_;
  bool loaded_ = false;
};
