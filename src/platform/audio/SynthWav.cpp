// Sound synthesis for the game's audio assets: noise, oscillators, envelopes and simple filters.
#include "platform/audio/SynthWav.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace kx {
namespace {

// Builds sounds as arrays of doubles and turns them into 16-bit samples or WAV bytes. A sound
// method steps through time at kRate, shapes oscillators or filtered noise with envelopes in a
// Buffer, and passes it to Finish, which sets the final loudness, so amplitudes before that point
// are only relative. The music methods get their buffer from MusicLoop, which layers notes and
// optional drums. WriteAll takes the full set from All and sends it through WriteWav and EncodeWav
// to disk. Noise seeds are fixed and sounds share no state, so the order of generation does not
// matter.
constexpr double kRate = SynthWav::SampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

// A small seeded generator so every run synthesises the same noise.
class Noise {
public:
    // A zero state would stay zero through every shift and xor, so seed 0 is replaced by 1.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    double Next() {  // -1..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The state runs from 1 to 2^32 - 1, so dividing by 2^31 and subtracting 1 gives values
        // strictly between -1 and 1.
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_;
};

// One-pole low-pass; cutoff in Hz.
class LowPass {
public:
    explicit LowPass(double cutoff) { SetCutoff(cutoff); }
    // Gives the share of the remaining distance to the input covered per sample: 900 Hz at 22050
    // Hz gives about 0.23, 3500 Hz about 0.63. The filter's stored output is kept, so changing the
    // cutoff causes no jump.
    void SetCutoff(double cutoff) { a_ = 1.0 - std::exp(-kTwoPi * cutoff / kRate); }
    double Step(double x) { return y_ += a_ * (x - y_); }

private:
    double a_ = 1;
    double y_ = 0;
};

size_t Frames(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }

// Attack then exponential decay (time constant tau), with a short fade at the very end.
double Env(double t, double attack, double tau, double length) {
    double a = attack > 0 ? std::min(t / attack, 1.0) : 1.0;
    double d = std::exp(-std::max(t - attack, 0.0) / tau);
    // The fade covers the last 10 ms, because the exponential decay alone never reaches zero and
    // cutting it off would click.
    double fadeStart = length - 0.01;
    double f = t > fadeStart ? std::max(0.0, (length - t) / 0.01) : 1.0;
    return a * d * f;
}

// Scales to the given peak (of full scale) and converts to 16 bits.
SynthWav::Samples Finish(const Buffer& b, double peak) {
    double m = 0;
    for (double x : b) m = std::max(m, std::fabs(x));
    // A silent or empty buffer has m = 0, and scale 0 avoids the division. Otherwise the loudest
    // sample lands on the peak: 0.95 gives about 31129.
    double scale = m > 0 ? peak * 32767.0 / m : 0.0;
    SynthWav::Samples out(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(b[i] * scale, -32767.0, 32767.0)));
    return out;
}

// A band-limited-ish sawtooth from a few harmonics (keeps the animal calls from aliasing).
double Saw(double phase, int harmonics) {
    double s = 0;
    // Harmonic k has amplitude 1/k, the series of a sawtooth. Callers pick the count so that the
    // highest harmonic stays below half the sample rate: the bleat peaks near 448 Hz, so its 8
    // harmonics reach about 3.6 kHz.
    for (int k = 1; k <= harmonics; ++k) s += std::sin(phase * k) / k;
    return s * 0.6;
}

// MIDI 69 is 440 Hz and 12 steps double it, so 57 gives 220 Hz.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds a note to a music buffer: a soft tone with attack and release that stays inside
// [start, start + length).
void AddNote(Buffer& b, double startSec, double lengthSec, int midi, double gain, int harmonics, double release) {
    size_t s0 = Frames(startSec);
    size_t n = Frames(lengthSec);
    double hz = NoteHz(midi);
    // The second condition drops whatever would run past the buffer, so a note placed near the end
    // is cut instead of written out of bounds.
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double attack = std::min(t / 0.02, 1.0);
        // Stays at 1 until release seconds before the end, then falls linearly to 0. For a 0.6 s
        // note with release 0.1, the fall begins at 0.5 s.
        double rel = std::clamp((lengthSec - t) / release, 0.0, 1.0);
        double body = std::exp(-t * 1.5);
        double phase = kTwoPi * hz * t;
        // Adds to what is there, so chords, bass and arpeggio can overlap. The body term lets the
        // level sink from full towards 60 percent while the note is held.
        b[s0 + i] += gain * attack * rel * (0.6 + 0.4 * body) * Saw(phase, harmonics);
    }
}

// A kick: a sine that drops in pitch, for the gameplay loop's pulse.
void AddKick(Buffer& b, double startSec, double gain) {
    size_t s0 = Frames(startSec);
    size_t n = Frames(0.25);
    double phase = 0;
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Falls from 135 Hz towards 45 Hz. The phase is accumulated sample by sample because sin(2
        // pi hz t) with a changing hz would give the wrong pitch.
        double hz = 45.0 + 90.0 * std::exp(-t * 30.0);
        b[s0 + i] += gain * std::min(t / 0.002, 1.0) * std::exp(-t * 14.0) * std::sin(phase);
        phase += kTwoPi * hz / kRate;
    }
}

// The generator is passed by reference so successive hats continue the same sequence and do not
// all sound identical.
void AddHat(Buffer& b, double startSec, double gain, Noise& noise) {
    size_t s0 = Frames(startSec);
    size_t n = Frames(0.05);
    double prev = 0;
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double x = noise.Next();
        b[s0 + i] += gain * std::exp(-t * 80.0) * (x - prev);  // first difference: a high-passed tick
        prev = x;
    }
}

struct Chord {
    int root;             // bass note (MIDI)
    std::vector<int> pad; // chord tones (MIDI)
};

// A loop of four bars of four beats over the given chords, with an arpeggio on top. Every note
// ends before its bar does, so the last sample fades to silence and the loop wraps cleanly.
Buffer MusicLoop(int bpm, const std::vector<Chord>& chords, bool drums, uint32_t seed) {
    const double beat = 60.0 / bpm;
    // At 90 beats per minute a beat is 14700 frames and at 105 it is 12600, both exact, so the
    // buffer length matches the note times computed in seconds. A tempo that does not divide
    // evenly is rounded down here.
    const size_t beatFrames = static_cast<size_t>(kRate * 60 / bpm);
    Buffer b(beatFrames * 16, 0.0);
    Noise noise(seed);
    for (size_t bar = 0; bar < 4; ++bar) {
        // Chords repeat if there are fewer than four, but the list, like each pad, must not be
        // empty because both sizes are used as divisors.
        const Chord& c = chords[bar % chords.size()];
        double barStart = static_cast<double>(bar) * 4 * beat;
        for (int note : c.pad) AddNote(b, barStart, 4 * beat - 0.05, note, 0.10, 3, 0.4);
        for (int k = 0; k < 4; ++k) AddNote(b, barStart + k * beat, beat * 0.9, c.root, 0.22, 5, 0.1);
        // Arpeggio in eighths over the chord tones an octave up.
        for (int k = 0; k < 8; ++k) {
            // With three chord tones the eight steps play tones 0, 1, 2, 0, 1, 2, 0, 1.
            int note = c.pad[static_cast<size_t>(k) % c.pad.size()] + 12;
            AddNote(b, barStart + k * beat * 0.5, beat * 0.45, note, 0.06, 2, 0.08);
        }
        if (drums) {
            for (int k = 0; k < 4; ++k) AddKick(b, barStart + k * beat, 0.5);
            // The half-step offset puts hats between the eighth notes, at 0.25, 0.75, 1.25 beats
            // and so on, away from the kicks.
            for (int k = 0; k < 8; ++k) AddHat(b, barStart + (k + 0.5) * beat * 0.5, 0.12, noise);
        }
    }
    // A last safety fade so wrapping to the start never clicks.
    const size_t fade = Frames(0.03);
    // Runs backwards from the last sample, which is multiplied by 0.
    for (size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    return b;
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    // Lowest byte first whatever the machine's byte order: 22050 (0x5622) in 4 bytes becomes 22 56
    // 00 00.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

}  // namespace

SynthWav::Samples SynthWav::Gunshot() {
    const double len = 0.9;
    Buffer b(Frames(len));
    Noise noise(11);
    LowPass body(3500), tail(900);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // One noise value feeds both filters, so crack and boom come from the same burst. The
        // brighter crack decays with a 0.03 s constant and the darker boom with 0.25 s.
        double n = noise.Next();
        double crack = body.Step(n) * Env(t, 0.001, 0.03, len);
        double boom = tail.Step(n) * Env(t, 0.002, 0.25, len) * 1.6;
        phase += kTwoPi * (50.0 + 60.0 * std::exp(-t * 20.0)) / kRate;
        double thump = std::sin(phase) * Env(t, 0.002, 0.08, len) * 0.8;
        b[i] = crack + boom + thump;
    }
    return Finish(b, 0.95);
}

SynthWav::Samples SynthWav::Click() {
    const double len = 0.045;
    Buffer b(Frames(len));
    Noise noise(3);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        b[i] = (std::sin(kTwoPi * 1800.0 * t) + 0.3 * noise.Next()) * Env(t, 0.0005, 0.008, len);
    }
    return Finish(b, 0.7);
}

SynthWav::Samples SynthWav::HitThud() {
    const double len = 0.3;
    Buffer b(Frames(len));
    Noise noise(5);
    LowPass lp(400);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        phase += kTwoPi * (55.0 + 70.0 * std::exp(-t * 25.0)) / kRate;
        b[i] = (std::sin(phase) + 0.8 * lp.Step(noise.Next())) * Env(t, 0.002, 0.06, len);
    }
    return Finish(b, 0.9);
}

SynthWav::Samples SynthWav::RewardChime() {
    const double len = 1.4;
    Buffer b(Frames(len));
    const int notes[4] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (int k = 0; k < 4; ++k) {
        double start = 0.09 * k;
        double hz = NoteHz(notes[k]);
        // Each note starts 0.09 s after the previous one and is added over those still ringing.
        // Its envelope gets the remaining length, so all four fade out together at the end of the
        // buffer.
        for (size_t i = Frames(start); i < b.size(); ++i) {
            double t = static_cast<double>(i) / kRate - start;
            double bell = std::sin(kTwoPi * hz * t) + 0.35 * std::sin(kTwoPi * hz * 2.76 * t) * std::exp(-t * 6.0);
            b[i] += bell * Env(t, 0.003, 0.35, len - start);
        }
    }
    return Finish(b, 0.8);
}

SynthWav::Samples SynthWav::DeerBleat() {
    const double len = 0.75;
    Buffer b(Frames(len));
    LowPass nasal(1400);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Glides from 430 to 310 Hz with an 18 Hz vibrato seven times a second.
        double hz = 430.0 - 120.0 * (t / len) + 18.0 * std::sin(kTwoPi * 7.0 * t);
        phase += kTwoPi * hz / kRate;
        double env = std::min(t / 0.05, 1.0) * std::clamp((len - t) / 0.2, 0.0, 1.0);
        // The envelope comes after the filter so that the filter's lag cannot leave sound past the
        // fade.
        b[i] = nasal.Step(Saw(phase, 8)) * env;
    }
    return Finish(b, 0.85);
}

SynthWav::Samples SynthWav::BoarGrunt() {
    const double len = 0.55;
    Buffer b(Frames(len));
    Noise noise(17);
    LowPass lp(700);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        phase += kTwoPi * (85.0 - 20.0 * t / len) / kRate;
        double pulses = 0.5 + 0.5 * std::sin(kTwoPi * 24.0 * t);  // the throat's rattle
        double env = std::min(t / 0.03, 1.0) * std::clamp((len - t) / 0.15, 0.0, 1.0);
        b[i] = lp.Step(Saw(phase, 10) + 0.5 * noise.Next()) * pulses * env;
    }
    return Finish(b, 0.9);
}

SynthWav::Samples SynthWav::BirdChirp() {
    const double len = 0.45;
    Buffer b(Frames(len));
    for (int k = 0; k < 3; ++k) {
        double start = 0.14 * k;
        double chirp = 0.09;
        double phase = 0;
        for (size_t i = Frames(start); i < Frames(start + chirp) && i < b.size(); ++i) {
            double t = static_cast<double>(i) / kRate - start;
            // Each chirp climbs 2200 Hz, and later ones start 150 Hz higher: the third runs from
            // 3300 to 5500 Hz, still below half the sample rate.
            double hz = 3000.0 + 2200.0 * (t / chirp) + 150.0 * k;
            phase += kTwoPi * hz / kRate;
            // Half a sine, zero at both ends of the chirp and squared below for softer edges, so
            // the gaps between chirps begin and end without a click.
            double env = std::sin(std::numbers::pi * t / chirp);
            b[i] += std::sin(phase) * env * env;
        }
    }
    return Finish(b, 0.7);
}

SynthWav::Samples SynthWav::WolfGrowl() {
    const double len = 1.3;
    Buffer b(Frames(len));
    Noise noise(23);
    LowPass lp(500);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        phase += kTwoPi * (95.0 + 15.0 * std::sin(kTwoPi * 1.3 * t)) / kRate;
        // Swings the level between 0.2 and 1.0 around 31 times a second; the inner sine shifts the
        // timing so the roughness is not perfectly regular.
        double rough = 0.6 + 0.4 * std::sin(kTwoPi * 31.0 * t + 3.0 * std::sin(kTwoPi * 4.0 * t));
        double env = std::min(t / 0.25, 1.0) * std::clamp((len - t) / 0.3, 0.0, 1.0);
        b[i] = lp.Step(Saw(phase, 12) + 0.7 * noise.Next()) * rough * env;
    }
    return Finish(b, 0.9);
}

SynthWav::Samples SynthWav::MenuMusic() {
    // A minor, F, C, G at 90 beats per minute: calm.
    std::vector<Chord> chords{{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
    return Finish(MusicLoop(90, chords, false, 31), 0.7);
}

SynthWav::Samples SynthWav::GameplayMusic() {
    // D minor, B flat, C, A minor at 105 beats per minute with a kick: tense.
    std::vector<Chord> chords{{38, {57, 62, 65}}, {46, {58, 62, 65}}, {48, {55, 60, 64}}, {45, {57, 60, 64}}};
    return Finish(MusicLoop(105, chords, true, 37), 0.7);
}

std::vector<std::pair<std::string, SynthWav::Samples>> SynthWav::All() {
    return {{"gunshot", Gunshot()},         {"click", Click()},           {"hit_thud", HitThud()},
            {"reward_chime", RewardChime()}, {"deer_bleat", DeerBleat()}, {"boar_grunt", BoarGrunt()},
            {"bird_chirp", BirdChirp()},     {"wolf_growl", WolfGrowl()}, {"music_menu", MenuMusic()},
            {"music_gameplay", GameplayMusic()}};
}

std::vector<uint8_t> SynthWav::EncodeWav(const Samples& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header. 992 samples give 1984 data bytes, 2020 here
    // and a file of 2028 bytes.
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);                                     // fmt chunk size
    PutLe(out, 1, 2);                                      // PCM
    PutLe(out, 1, 2);                                      // mono
    PutLe(out, static_cast<uint32_t>(sampleRate), 4);
    PutLe(out, static_cast<uint32_t>(sampleRate) * 2, 4);  // bytes per second
    PutLe(out, 2, 2);                                      // block align
    PutLe(out, 16, 2);                                     // bits per sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

bool SynthWav::WriteWav(const std::string& path, const Samples& samples, int sampleRate) {
    std::vector<uint8_t> bytes = EncodeWav(samples, sampleRate);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // If the file could not be opened the stream is already in a failed state, write does nothing
    // and the result is false.
    return static_cast<bool>(out);
}

int SynthWav::WriteAll(const std::string& folder) {
    std::error_code ec;
    // The error code overload keeps a failure from throwing; if the folder is unusable, the writes
    // fail and the returned count shows it.
    std::filesystem::create_directories(folder, ec);
    int written = 0;
    for (const auto& [name, samples] : All())
        if (WriteWav((std::filesystem::path(folder) / (name + ".wav")).string(), samples)) ++written;
    return written;
}

}  // namespace kx
