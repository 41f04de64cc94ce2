// TStrIntHashTable against std::unordered_map<std::string, int32_t> on
// 1,000,000 path-like keys (Put into an empty table, then a lookup of every
// key), MurmurHash2 on path-length keys, and the Bloom filter. The
// hashtable_vs_unordered_map script prints the ratios.
//
// The table is measured with the 263 buckets that the program gives its
// tables and with about one bucket per key: the bucket count is fixed at
// creation, so 1,000,000 keys in 263 buckets walk about 1,900 pairs a call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/hashtable.h"

namespace {

// PutTable, GetTable, PutMap and GetMap all run over the same keys, with each key's index as its
// value, so their times compare like with like.
constexpr std::size_t kKeys = 1'000'000;
constexpr std::uint32_t kProgramBuckets = 263;
// About 0.95 keys per bucket (1,000,000 / 1,048,573), against about 3,802 with 263 buckets.
constexpr std::uint32_t kWideBuckets = 1'048'573;  // a prime near 2^20

// Paths of 40 to 200 bytes under a few hundred folders, all distinct.
const std::vector<std::string>& Keys() {
  // Built once, on the first call. Each benchmark calls Keys() before its timed loop, so building
  // the strings is not measured.
  static const std::vector<std::string> keys = [] {
    static const char* parts[] = {"home", "user", "Music", "Pictures", "2024", "Holiday",
                                  "Projects", "Quillbox", "build", "docs", "\xC3\xA4nderung",
                                  "archive", "very long folder name", "src", "include"};
    // The fixed seed gives the same engine output on every run, which keeps results comparable
    // between runs.
    std::mt19937 rng(7);
    std::vector<std::string> out;
    out.reserve(kKeys);
    for (std::size_t i = 0; i < kKeys; ++i) {
      const std::size_t target = 40 + rng() % 150;
      std::string p;
      // Whole folder names are appended, so the path stops at or somewhat past the target: at 38
      // bytes with a target of 40, "/home" takes it to 43.
      while (p.size() < target) {
        p += '/';
        p += parts[rng() % std::size(parts)];
      }
      // The index makes the key unique even when two keys draw the same folders.
      p += "/file" + std::to_string(i) + ".txt";
      out.push_back(std::move(p));
    }
    return out;
  }();
  return keys;
}

void PutTable(benchmark::State& state, std::uint32_t buckets) {
  const auto& keys = Keys();
  std::int32_t count = 0;
  for (auto _ : state) {
    // A fresh table for each iteration keeps every Put an insert of a new key; its construction is
    // timed too.
    qb::TStrIntHashTable t(buckets);
    for (std::size_t i = 0; i < keys.size(); ++i) t.Put(keys[i], static_cast<std::int32_t>(i));
    // Read before the move below, after which t can no longer be relied on for the count.
    count = t.Count();
    state.PauseTiming();
    {
      qb::TStrIntHashTable gone(std::move(t));  // freeing is not part of the Put
    }
    state.ResumeTiming();
  }
  if (static_cast<std::size_t>(count) != keys.size()) state.SkipWithError("count differs");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

void GetTable(benchmark::State& state, std::uint32_t buckets) {
  const auto& keys = Keys();
  qb::TStrIntHashTable t(buckets);
  for (std::size_t i = 0; i < keys.size(); ++i) t.Put(keys[i], static_cast<std::int32_t>(i));
  std::int64_t sum = 0;
  for (auto _ : state) {
    // Reset on each pass, so the check after the loop sees the sum of one pass, whatever the
    // iteration count.
    sum = 0;
    for (const auto& k : keys) sum += t.GetValue(k, -1);
    benchmark::DoNotOptimize(sum);
  }
  // The values 0 to 999,999 add up to 499,999,500,000, which needs 64 bits. A missed key adds -1
  // instead of its index and so lowers the sum.
  const std::int64_t expect = static_cast<std::int64_t>(keys.size()) * (keys.size() - 1) / 2;
  if (sum != expect) state.SkipWithError("lookups gave wrong values");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

void PutMap(benchmark::State& state) {
  const auto& keys = Keys();
  std::size_t count = 0;
  for (auto _ : state) {
    std::unordered_map<std::string, std::int32_t> m;
    for (std::size_t i = 0; i < keys.size(); ++i) m[keys[i]] = static_cast<std::int32_t>(i);
    count = m.size();
    state.PauseTiming();
    {
      // Takes over the nodes and frees them at the end of this block, while the timer is stopped.
      auto gone = std::move(m);
    }
    state.ResumeTiming();
  }
  if (count != keys.size()) state.SkipWithError("count differs");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

void GetMap(benchmark::State& state) {
  const auto& keys = Keys();
  std::unordered_map<std::string, std::int32_t> m;
  for (std::size_t i = 0; i < keys.size(); ++i) m[keys[i]] = static_cast<std::int32_t>(i);
  std::int64_t sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (const auto& k : keys) {
      auto it = m.find(k);
      sum += it == m.end() ? -1 : it->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  const std::int64_t expect = static_cast<std::int64_t>(keys.size()) * (keys.size() - 1) / 2;
  if (sum != expect) state.SkipWithError("lookups gave wrong values");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

void Murmur(benchmark::State& state) {
  const auto& keys = Keys();
  std::size_t bytes = 0;
  for (const auto& k : keys) bytes += k.size();
  for (auto _ : state) {
    std::uint32_t acc = 0;
    // Folding every hash into acc, which DoNotOptimize then uses, keeps the calls from being
    // optimized away.
    for (const auto& k : keys) acc ^= qb::MurmurHash2(k);
    benchmark::DoNotOptimize(acc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

void Bloom(benchmark::State& state) {
  const auto& keys = Keys();
  std::size_t missing = 0;
  for (auto _ : state) {
    // Sized by all keys, but only the even indexes are added: 10,000,000 for 500,000 keys, or 20
    // per added key.
    qb::TBloomFilter f(static_cast<std::uint32_t>(keys.size() * 10));
    for (std::size_t i = 0; i < keys.size(); i += 2) f.Add(keys[i]);
    missing = 0;
    // Looks up added keys only, so a correct filter leaves missing at 0; false positives are not
    // measured.
    for (std::size_t i = 0; i < keys.size(); i += 2) missing += !f.MayContain(keys[i]);
    benchmark::DoNotOptimize(missing);
  }
  if (missing) state.SkipWithError("an added key was not reported");
  // 500,000 adds and 500,000 lookups make one item per key.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

}  // namespace

// One fixed iteration, since a single pass already walks about 1.9 billion pairs.
BENCHMARK_CAPTURE(PutTable, buckets_263, kProgramBuckets)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(PutTable, buckets_1M, kWideBuckets)->Unit(benchmark::kMillisecond);
BENCHMARK(PutMap)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GetTable, buckets_263, kProgramBuckets)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(GetTable, buckets_1M, kWideBuckets)->Unit(benchmark::kMillisecond);
BENCHMARK(GetMap)->Unit(benchmark::kMillisecond);
BENCHMARK(Murmur)->Unit(benchmark::kMillisecond);
BENCHMARK(Bloom)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
