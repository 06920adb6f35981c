#pragma once
// The engine's one random generator. Seeded from the clock in the app, fixed in tests.
#include <cstdint>
#include <random>

namespace wyr {

class Random {
  public:
    explicit Random(uint64_t seed = 12345) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // Integer draw: includes min, excludes max (returns min when the range is empty).
    int range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(gen_);
    }
    // Float draw: both ends included.
    float range(float min, float max) {
        if (max <= min) return min;
        return min + (max - min) * value();
    }
    float value() { return static_cast<float>(gen_() >> 40) / static_cast<float>((1u << 24) - 1); }

  private:
    std::mt19937_64 gen_;
};

}  // namespace wyr
