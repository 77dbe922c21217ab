#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/pool.h"

class TaskData;

// A handler's answer, read through three views. Results come from their kind's pool and stay
// readable until the start of the next manager tick, when the bus gives them back.
class IMsgResult : public IPoolable {
 public:
  virtual int ToInt() const = 0;
  virtual bool ToBool() const = 0;
  virtual std::string ToStr() const = 0;
  virtual int64_t ToLong() const = 0;
};

// An integer answer; true only when it equals 1.
class MsgRstInt final : public IMsgResult {
 public:
  static MsgRstInt* Create(int value);
  static MsgRstInt* One() { return Create(1); }
  static MsgRstInt* Zero() { return Create(0); }
  int ToInt() const override { return Result_; }
  bool ToBool() const override { return Result_ == 1; }
  std::string ToStr() const override { return std::to_string(Result_); }
  int64_t ToLong() const override { return Result_; }
  void Reset() override { Result_ = 0; }
  int Result_ = 0;
};

// A 64-bit answer; true whenever it is not 0.
class MsgRstLong final : public IMsgResult {
 public:
  static MsgRstLong* Create(int64_t value);
  int ToInt() const override { return static_cast<int32_t>(static_cast<uint32_t>(Result_)); }
  bool ToBool() const override { return Result_ != 0; }
  std::string ToStr() const override { return std::to_string(Result_); }
  int64_t ToLong() const override { return Result_; }
  void Reset() override { Result_ = 0; }
  int64_t Result_ = 0;
};

// A float answer; true only when it equals 1.0.
class MsgRstFloat final : public IMsgResult {
 public:
  static MsgRstFloat* Create(float value);
  static MsgRstFloat* One() { return Create(1.0f); }
  int ToInt() const override { return static_cast<int>(Result_); }
  bool ToBool() const override { return Result_ == 1.0f; }
  std::string ToStr() const override;
  int64_t ToLong() const override { return static_cast<int64_t>(Result_); }
  void Reset() override { Result_ = 0; }
  float Result_ = 0;
};

class MsgRstBool final : public IMsgResult {
 public:
  static MsgRstBool* Create(bool value);
  int ToInt() const override { return Result_ ? 1 : 0; }
  bool ToBool() const override { return Result_; }
  std::string ToStr() const override { return Result_ ? "True" : "False"; }
  int64_t ToLong() const override { return Result_ ? 1 : 0; }
  void Reset() override { Result_ = false; }
  bool Result_ = false;
};

class MsgRstStr final : public IMsgResult {
 public:
  static MsgRstStr* Create(std::string value);
  int ToInt() const override { return 0; }
  bool ToBool() const override { return false; }
  std::string ToStr() const override { return Result_; }
  int64_t ToLong() const override { return 0; }
  void Reset() override { Result_.clear(); }
  std::string Result_;
};

// The task list. It has no scalar views: reading one is a programming error.
class MsgRstListTaskData final : public IMsgResult {
 public:
  static MsgRstListTaskData* Create(std::vector<TaskData*> list);
  int ToInt() const override;
  bool ToBool() const override;
  std::string ToStr() const override;
  int64_t ToLong() const override;
  void Reset() override { Result_.clear(); }
  std::vector<TaskData*> Result_;  // not owned
};
