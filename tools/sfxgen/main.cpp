// sfxgen: renders the game's sound effects and its music loop as 16-bit PCM WAV files.
//
//   sfxgen <output dir>      (normally assets/audio)
//
// Everything is synthesised from sines and seeded noise, with no randomness from outside, so
// every run writes the same bytes. The files are committed; neither the build nor the game
// needs this program.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

int toFrames(double seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

double midiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

// xorshift64*: a fixed seed gives the same noise on every machine.
class Noise {
  public:
    explicit Noise(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    double next() {  // uniform in [-1, 1)
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const std::uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
        return static_cast<double>(r >> 11) / static_cast<double>(1ull << 52) - 1.0;
    }

  private:
    std::uint64_t state_;
};

// Raised-cosine rise from 0 to 1 over `attack` seconds: soft, with no corner at the start.
double softRise(double t, double attack) {
    if (t <= 0.0) return 0.0;
    if (t >= attack) return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
}

struct Partial {
    double ratio;  // frequency relative to the fundamental
    double amp;
    double decay;  // exponential time constant in seconds; 0 = no decay
};

// One struck or plucked note: partials with their own decay, a soft attack, and a short
// raised-cosine release after `hold` seconds (hold <= 0: ring until it has decayed).
struct Note {
    double start = 0.0;
    double freq = 440.0;
    double amp = 1.0;
    double attack = 0.004;
    double hold = 0.0;
    double release = 0.05;
    double vibratoHz = 0.0;
    double vibratoCents = 0.0;
    double vibratoDelay = 0.0;
    std::vector<Partial> partials;
};

// Renders a note into buf; samples beyond the buffer end are dropped (callers size buffers to fit).
void addNote(Buffer& buf, const Note& n, double maxLength = 4.0) {
    const int first = toFrames(n.start);
    double longest = 0.0;
    for (const auto& p : n.partials) longest = std::max(longest, p.decay);
    double length = n.hold > 0.0 ? n.hold + n.release : std::min(maxLength, 8.0 * longest);
    if (length <= 0.0) length = maxLength;
    const int count = toFrames(length);
    std::vector<double> phase(n.partials.size(), 0.0);
    for (int i = 0; i < count; ++i) {
        const int at = first + i;
        if (at < 0) continue;
        if (at >= static_cast<int>(buf.size())) break;
        const double t = static_cast<double>(i) / kRate;
        double env = softRise(t, n.attack);
        if (n.hold > 0.0 && t > n.hold) env *= 1.0 - softRise(t - n.hold, n.release);
        double bend = 1.0;
        if (n.vibratoHz > 0.0 && t > n.vibratoDelay) {
            const double depth = softRise(t - n.vibratoDelay, 0.1) * n.vibratoCents;
            bend = std::pow(2.0,
                            depth * std::sin(kTwoPi * n.vibratoHz * (t - n.vibratoDelay)) / 1200.0);
        }
        double s = 0.0;
        for (std::size_t k = 0; k < n.partials.size(); ++k) {
            const auto& p = n.partials[k];
            const double d = p.decay > 0.0 ? std::exp(-t / p.decay) : 1.0;
            s += p.amp * d * std::sin(phase[k]);
            phase[k] += kTwoPi * n.freq * p.ratio * bend / kRate;
            if (phase[k] > kTwoPi) phase[k] -= kTwoPi;
        }
        buf[at] += n.amp * env * s;
    }
}

// A sine whose frequency glides exponentially from f0 to f1 over the sound; env(t) shapes it.
void addGlide(Buffer& buf, double start, double length, double f0, double f1, double amp,
              const std::function<double(double)>& env) {
    const int first = toFrames(start);
    const int count = toFrames(length);
    double phase = 0.0;
    for (int i = 0; i < count && first + i < static_cast<int>(buf.size()); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = f0 * std::pow(f1 / f0, t / length);
        buf[first + i] += amp * env(t) * std::sin(phase);
        phase += kTwoPi * f / kRate;
        if (phase > kTwoPi) phase -= kTwoPi;
    }
}

// Chamberlin state-variable filter, band-pass output; stable for the cutoffs used here.
class BandPass {
  public:
    double process(double x, double cutoffHz, double q) {
        const double f = 2.0 * std::sin(std::numbers::pi * std::min(cutoffHz, kRate / 6.0) / kRate);
        const double high = x - low_ - band_ / q;
        band_ += f * high;
        low_ += f * band_;
        return band_;
    }

  private:
    double low_ = 0.0;
    double band_ = 0.0;
};

// Scales to the wanted peak and fades the last few milliseconds so the file ends on zero.
void finish(Buffer& buf, double peakDb, double tailFade = 0.004) {
    const int fade = std::min<int>(toFrames(tailFade), static_cast<int>(buf.size()));
    for (int i = 0; i < fade; ++i) {
        const double t = static_cast<double>(i) / fade;  // 0 .. 1 towards the end
        buf[buf.size() - fade + i] *= 0.5 + 0.5 * std::cos(std::numbers::pi * t);
    }
    buf.back() = 0.0;
    double peak = 0.0;
    for (double s : buf) peak = std::max(peak, std::abs(s));
    if (peak <= 0.0) return;
    const double gain = dbToGain(peakDb) / peak;
    for (double& s : buf) s *= gain;
}

void putLe(std::vector<char>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool writeWav(const std::filesystem::path& path, const Buffer& buf) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(buf.size() * 2);
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    putLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, kRate, 4);
    putLe(out, kRate * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putLe(out, dataBytes, 4);
    for (double s : buf) {
        const long v = std::clamp(std::lround(s * 32767.0), -32767L, 32767L);
        putLe(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xFFFF, 2);
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

// ---- timbres ----

// Bright pluck: harmonics that die faster the higher they are.
std::vector<Partial> pluck(double decay) {
    return {
        {1, 1.0, decay}, {2, 0.45, decay * 0.5}, {3, 0.22, decay * 0.33}, {4, 0.10, decay * 0.25}};
}

// Small bell: a clean fundamental with a quickly fading inharmonic shimmer on top.
std::vector<Partial> bell(double decay) {
    return {{1, 1.0, decay},
            {2.0, 0.25, decay * 0.6},
            {2.76, 0.22, decay * 0.3},
            {5.4, 0.08, decay * 0.15}};
}

// Soft mallet (marimba-like): mostly fundamental, a touch of 4th harmonic at the strike.
std::vector<Partial> mallet(double decay) {
    return {{1, 1.0, decay}, {2, 0.12, decay * 0.4}, {4, 0.18, decay * 0.12}};
}

// ---- effects ----

Buffer choice() {
    Buffer b(toFrames(0.35), 0.0);
    Note a;
    a.freq = midiToHz(81);  // A5
    a.attack = 0.003;
    a.partials = pluck(0.07);
    a.hold = 0.09;
    a.release = 0.04;
    addNote(b, a);
    Note e = a;
    e.start = 0.075;
    e.freq = midiToHz(88);  // E6
    e.hold = 0.0;
    e.partials = pluck(0.075);
    e.amp = 0.95;
    addNote(b, e);
    finish(b, -3.0, 0.03);
    return b;
}

Buffer levelFillUp() {
    const double length = 0.9;
    Buffer b(toFrames(length), 0.0);
    // A chorus of three slightly detuned glides with a fast tremolo: the shimmer.
    auto swell = [length](double t) {
        const double rise = softRise(t, 0.35);
        const double fall = 1.0 - softRise(t - (length - 0.3), 0.3);
        const double tremolo = 0.75 + 0.25 * std::sin(kTwoPi * 13.0 * t);
        return rise * fall * tremolo;
    };
    for (double cents : {-9.0, 0.0, 8.0}) {
        const double detune = std::pow(2.0, cents / 1200.0);
        addGlide(b, 0.0, length, 392.0 * detune, 1568.0 * detune, 0.18, swell);
        addGlide(b, 0.0, length, 784.0 * detune, 3136.0 * detune, 0.05, swell);
    }
    // Sparkles climbing a major pentatonic scale.
    const std::array<int, 12> steps = {72, 74, 76, 79, 81, 84, 86, 88, 91, 93, 96, 98};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Note n;
        n.start = 0.04 + 0.058 * static_cast<double>(i);
        n.freq = midiToHz(steps[i]);
        n.amp = 0.16 + 0.012 * static_cast<double>(i);
        n.attack = 0.003;
        n.partials = bell(0.06);
        addNote(b, n);
    }
    finish(b, -3.0, 0.02);
    return b;
}

Buffer money() {
    Buffer b(toFrames(0.4), 0.0);
    Note lo;
    lo.freq = midiToHz(83);  // B5
    lo.attack = 0.002;
    lo.hold = 0.07;
    lo.release = 0.03;
    lo.partials = bell(0.12);
    lo.amp = 0.8;
    addNote(b, lo);
    Note hi;
    hi.start = 0.07;
    hi.freq = midiToHz(88);  // E6
    hi.attack = 0.002;
    hi.partials = bell(0.11);
    addNote(b, hi);
    finish(b, -3.0, 0.06);
    return b;
}

Buffer moneyTick() {
    Buffer b(toFrames(0.15), 0.0);
    Note n;
    n.freq = midiToHz(100);  // E7
    n.attack = 0.0015;
    n.partials = {{1, 1.0, 0.035}, {2.76, 0.25, 0.012}};
    addNote(b, n);
    finish(b, -12.0, 0.02);
    return b;
}

Buffer levelUp() {
    Buffer b(toFrames(0.8), 0.0);
    const std::array<int, 4> arp = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (std::size_t i = 0; i < arp.size(); ++i) {
        const bool last = i + 1 == arp.size();
        Note n;
        n.start = 0.085 * static_cast<double>(i);
        n.freq = midiToHz(arp[i]);
        n.attack = 0.004;
        n.amp = last ? 1.0 : 0.8;
        n.partials = {{1, 1.0, last ? 0.3 : 0.12},
                      {2, 0.35, last ? 0.15 : 0.06},
                      {3, 0.12, 0.04},
                      {5, 0.04, 0.02}};
        if (last) {
            n.vibratoHz = 6.0;
            n.vibratoCents = 12.0;
            n.vibratoDelay = 0.12;
        } else {
            n.hold = 0.14;
            n.release = 0.06;
        }
        addNote(b, n);
    }
    Note sparkle;  // an octave-high bell on the final note
    sparkle.start = 0.255;
    sparkle.freq = midiToHz(96);
    sparkle.amp = 0.25;
    sparkle.partials = bell(0.12);
    addNote(b, sparkle);
    finish(b, -3.0, 0.12);
    return b;
}

// A short sine "pop" whose pitch drops quickly; lower and slightly longer for closing.
Buffer pop(double length, double f0, double f1, double decay) {
    Buffer b(toFrames(length), 0.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = f1 + (f0 - f1) * std::exp(-t / 0.012);
        const double env = softRise(t, 0.0015) * std::exp(-t / decay);
        b[i] = env * (std::sin(phase) + 0.15 * std::sin(2.0 * phase));
        phase += kTwoPi * f / kRate;
    }
    finish(b, -3.0, 0.015);
    return b;
}

Buffer settingsOpen() {
    const double length = 0.25;
    Buffer b(toFrames(length), 0.0);
    Noise noise(0x5E771265ull);
    BandPass bp;
    BandPass bp2;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double cutoff = 500.0 * std::pow(4500.0 / 500.0, t / length);
        const double env = softRise(t, 0.16) * (1.0 - softRise(t - 0.16, length - 0.16));
        const double x = noise.next();
        b[i] = env * bp2.process(bp.process(x, cutoff, 1.6), cutoff, 1.6);
    }
    // A faint tone underneath gives the whoosh a pitch that rises with it.
    addGlide(b, 0.0, length, 330.0, 990.0, 0.06, [length](double t) {
        return softRise(t, 0.12) * (1.0 - softRise(t - 0.14, length - 0.14));
    });
    finish(b, -3.0, 0.01);
    return b;
}

// ---- music ----

// 105 BPM makes a beat exactly 25200 frames, so every bar boundary is a whole sample.
constexpr int kBpm = 105;
constexpr int kBeatFrames = kRate * 60 / kBpm;
static_assert(kRate * 60 % kBpm == 0);
constexpr int kBars = 16;
constexpr int kLoopFrames = kBars * 4 * kBeatFrames;
constexpr double kBeat = 60.0 / kBpm;
constexpr double kEighth = kBeat / 2.0;
constexpr double kBar = 4.0 * kBeat;

struct Chord {
    int root;                // bass note
    std::array<int, 3> pad;  // voicing, kept close for smooth movement
};

// I - V - vi - IV in C major.
constexpr std::array<Chord, 4> kChords = {{
    {36, {60, 64, 67}},  // C
    {43, {59, 62, 67}},  // G
    {45, {60, 64, 69}},  // Am
    {41, {60, 65, 69}},  // F
}};

struct MelodyNote {
    int bar;
    int eighth;  // position within the bar
    int midi;
    int length;  // in eighths
};

// Bars 0-7 are the tune, 8-11 a calmer answer in long notes, 12-15 the second half of the tune
// again, ending on D so the first E of the loop resolves it.
const std::vector<MelodyNote>& melody() {
    // clang-format off
    static const std::vector<MelodyNote> notes = {
        {0, 0, 76, 2}, {0, 2, 79, 1}, {0, 3, 81, 1}, {0, 4, 79, 2}, {0, 6, 76, 2},
        {1, 0, 74, 2}, {1, 2, 79, 2}, {1, 4, 74, 1}, {1, 5, 76, 1}, {1, 6, 74, 2},
        {2, 0, 72, 2}, {2, 2, 76, 1}, {2, 3, 81, 3}, {2, 6, 79, 2},
        {3, 0, 81, 2}, {3, 2, 79, 1}, {3, 3, 77, 1}, {3, 4, 76, 2}, {3, 6, 74, 2},
        {4, 0, 76, 1}, {4, 1, 79, 1}, {4, 2, 84, 2}, {4, 4, 83, 1}, {4, 5, 84, 1}, {4, 6, 79, 2},
        {5, 0, 83, 2}, {5, 2, 81, 1}, {5, 3, 79, 1}, {5, 4, 74, 4},
        {6, 0, 84, 2}, {6, 2, 83, 1}, {6, 3, 81, 1}, {6, 4, 76, 2}, {6, 6, 81, 2},
        {7, 0, 81, 3}, {7, 3, 79, 1}, {7, 4, 77, 1}, {7, 5, 76, 1}, {7, 6, 74, 2},
        {8, 0, 79, 4}, {8, 4, 76, 4},
        {9, 0, 74, 4}, {9, 4, 71, 4},
        {10, 0, 72, 4}, {10, 4, 76, 4},
        {11, 0, 77, 4}, {11, 4, 81, 2}, {11, 6, 79, 2},
        {12, 0, 76, 1}, {12, 1, 79, 1}, {12, 2, 84, 2}, {12, 4, 83, 1}, {12, 5, 84, 1}, {12, 6, 79, 2},
        {13, 0, 83, 2}, {13, 2, 81, 1}, {13, 3, 79, 1}, {13, 4, 74, 4},
        {14, 0, 84, 2}, {14, 2, 83, 1}, {14, 3, 81, 1}, {14, 4, 76, 2}, {14, 6, 81, 2},
        {15, 0, 81, 3}, {15, 3, 79, 1}, {15, 4, 77, 1}, {15, 5, 76, 1}, {15, 6, 74, 2},
    };
    // clang-format on
    return notes;
}

void addKick(Buffer& buf, double start, double amp) {
    const int first = toFrames(start);
    double phase = 0.0;
    for (int i = 0; i < toFrames(0.25) && first + i < static_cast<int>(buf.size()); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = 48.0 + 70.0 * std::exp(-t / 0.03);
        buf[first + i] += amp * softRise(t, 0.003) * std::exp(-t / 0.07) * std::sin(phase);
        phase += kTwoPi * f / kRate;
    }
}

void addShaker(Buffer& buf, double start, double amp, Noise& noise) {
    const int first = toFrames(start);
    double prev = 0.0;
    for (int i = 0; i < toFrames(0.08) && first + i < static_cast<int>(buf.size()); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = noise.next();
        const double high = x - prev;  // first difference: keeps the hiss, drops the body
        prev = x;
        buf[first + i] += amp * softRise(t, 0.006) * std::exp(-t / 0.018) * high;
    }
}

// Renders every voice at its absolute time into a buffer long enough for the last tails, then
// folds everything past the loop end back onto the start: the file is one period of a signal
// that repeats seamlessly, so the last sample leads into the first like any two neighbours.
Buffer music() {
    const int tail = toFrames(3.0);
    Buffer b(static_cast<std::size_t>(kLoopFrames + tail), 0.0);
    Noise noise(0xC0FFEE17ull);

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kChords[bar % 4];
        const double t0 = bar * kBar;
        // Pad: two detuned voices per chord tone, slow swell, released past the bar line so it
        // crossfades into the next chord.
        for (int midi : chord.pad) {
            for (double cents : {-7.0, 6.0}) {
                Note n;
                n.start = t0;
                n.freq = midiToHz(midi) * std::pow(2.0, cents / 1200.0);
                n.amp = 0.05;
                n.attack = 0.35;
                n.hold = kBar;
                n.release = 0.6;
                n.partials = {{1, 1.0, 0}, {2, 0.35, 0}, {3, 0.16, 0}, {4, 0.08, 0}, {5, 0.04, 0}};
                addNote(b, n);
            }
        }
        // Plucked bass with a small bounce: root, syncopated root, fifth, octave.
        const std::array<std::pair<int, int>, 4> bassLine = {
            {{0, chord.root}, {3, chord.root}, {4, chord.root + 7}, {6, chord.root + 12}}};
        for (const auto& [eighth, midi] : bassLine) {
            Note n;
            n.start = t0 + eighth * kEighth;
            n.freq = midiToHz(midi);
            n.amp = eighth == 0 ? 0.34 : 0.26;
            n.attack = 0.006;
            n.hold = (eighth == 0 ? 3 : 1) * kEighth * 0.9;
            n.release = 0.06;
            n.partials = {{1, 1.0, 0.35}, {2, 0.4, 0.15}, {3, 0.12, 0.08}};
            addNote(b, n);
        }
        // Soft kick on 1 and 3, shaker on the off-beats.
        addKick(b, t0, 0.32);
        addKick(b, t0 + 2 * kBeat, 0.26);
        for (int e = 0; e < 8; ++e) {
            const double amp = (e % 2 == 1) ? 0.09 : 0.035;
            addShaker(b, t0 + e * kEighth, amp, noise);
        }
    }
    for (const auto& m : melody()) {
        Note n;
        n.start = m.bar * kBar + m.eighth * kEighth;
        n.freq = midiToHz(m.midi);
        n.amp = m.length >= 4 ? 0.2 : 0.24;
        n.attack = 0.005;
        n.hold = m.length * kEighth * 0.92;
        n.release = 0.12;
        n.partials = mallet(m.length >= 4 ? 0.6 : 0.32);
        if (m.length >= 4) {
            n.vibratoHz = 5.0;
            n.vibratoCents = 8.0;
            n.vibratoDelay = 0.25;
        }
        addNote(b, n);
        Note echo = n;  // a quiet dotted-eighth echo for space
        echo.start += 3 * kEighth;
        echo.amp *= 0.22;
        addNote(b, echo);
    }

    for (int i = kLoopFrames; i < static_cast<int>(b.size()); ++i) b[i % kLoopFrames] += b[i];
    b.resize(kLoopFrames);
    double peak = 0.0;
    for (double s : b) peak = std::max(peak, std::abs(s));
    // The music sits under the effects: peak -6 dBFS against their -3.
    const double gain = dbToGain(-6.0) / peak;
    for (double& s : b) s *= gain;
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sfxgen <output dir>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    struct Item {
        const char* name;
        std::function<Buffer()> make;
    };
    const std::vector<Item> items = {
        {"Choice", choice},
        {"Level_FillUp", levelFillUp},
        {"Money", money},
        {"Money_FillUp_01", moneyTick},
        {"Level_Up", levelUp},
        {"Click_Open", [] { return pop(0.08, 900.0, 430.0, 0.018); }},
        {"Click_Close", [] { return pop(0.1, 560.0, 250.0, 0.024); }},
        {"Settings_Open", settingsOpen},
        {"music_loop", music},
    };
    int failures = 0;
    for (const auto& item : items) {
        const auto path = dir / (std::string(item.name) + ".wav");
        const Buffer b = item.make();
        if (!writeWav(path, b)) {
            std::fprintf(stderr, "sfxgen: cannot write %s\n", path.c_str());
            ++failures;
            continue;
        }
        std::printf("%-16s %7.3f s\n", item.name, static_cast<double>(b.size()) / kRate);
    }
    return failures == 0 ? 0 : 1;
}
