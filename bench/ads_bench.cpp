// The advert component's per-frame poll in a running game, with every container loaded on the
// simulated networks: its time and its heap allocations per frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/driver/driver_session.h"
#include "bench/alloc_counter.h"
#include "services/ql_utils_ads.h"

namespace {

namespace fs = std::filesystem;

void BM_AdsPollEveryContainerLoaded(benchmark::State& state) {
  const fs::path store =
      fs::temp_directory_path() / ("pelmora-bench-ads-" + std::to_string(getpid()) + ".db");
  std::string error;
  {
    DriverSession session(*ParseDriverOptions({"--store", store.string()}, error));
    session.Handle("frames 1");
    session.Handle("wait 6");  // past the splash; every unit of both networks has loaded
    engine::RunState::MakeCurrent(&session.engine().run());
    QlUtilsAds* ads = QlUtilsAds::inst();
    const bool loaded = ads && ads->VideoAds1_ && ads->VideoAds1_->ReadyStamp() > 0 && ads->VideoAds2_ &&
                        ads->VideoAds2_->ReadyStamp() > 0 && ads->InterAds_ && ads->InterAds_->IsLoaded() &&
                        ads->InterVideoAds_ && ads->InterVideoAds_->IsLoaded() && ads->BtmAds_ &&
                        ads->BtmAds_->primary().State_ == AdState::DONE;
    if (!loaded) {
      state.SkipWithError("the adverts did not load");
      return;
    }
    ads->Update();  // the first poll after a frame may grow what it keeps
    {
      AllocCounter allocs(state);
      for (auto _ : state) ads->Update();
    }
  }
  engine::RunState::MakeCurrent(nullptr);
  std::error_code ec;
  fs::remove(store, ec);
}
BENCHMARK(BM_AdsPollEveryContainerLoaded);

}  // namespace
