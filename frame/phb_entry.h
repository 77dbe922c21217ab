#pragma once

#include <cstdint>
#include <string>

// One row of a leaderboard: who (id, name, picture) and where (rank, score). The picture is the
// icon resource of the avatar the player chose (AvatarIcon), empty until the profile has loaded.
class IPhbEntry {
 public:
  virtual ~IPhbEntry() = default;
  virtual const std::string& UserId() const = 0;
  virtual const std::string& UserName() const = 0;
  virtual const std::string& Image() const = 0;
  virtual int Rank() const = 0;
  virtual int64_t Score() const = 0;
  virtual void SetScore(const std::string& id, int rank, int64_t score) = 0;
  virtual void SetProfile(const std::string& name, const std::string& image) = 0;
};

class PhbEntry final : public IPhbEntry {
 public:
  const std::string& UserId() const override { return UserId_; }
  const std::string& UserName() const override { return UserName_; }
  const std::string& Image() const override { return Image_; }
  int Rank() const override { return Rank_; }
  int64_t Score() const override { return Score_; }
  void SetScore(const std::string& id, int rank, int64_t score) override {
    UserId_ = id;
    Rank_ = rank;
    Score_ = score;
  }
  void SetProfile(const std::string& name, const std::string& image) override {
    UserName_ = name;
    Image_ = image;
  }

 private:
  std::string UserId_, UserName_, Image_;
  int Rank_ = 0;
  int64_t Score_ = 0;
};
