#pragma once
// Sound effects and music, asked for by name ("step", "jump2", "music1"): the
// name is a WAV file in the sound folder (tools/soundgen.py writes them at
// build time). A name without a file is reported once in the log and then
// stays silent.
//
// Until Open is called nothing plays and nothing is loaded: headless and
// offscreen runs use no audio device unless told to, and never differ in
// their trace with or without sound. Volume (0..1) and mute are kept in the
// settings store ("AudioVolume", "AudioMute"); the application pause pauses
// the output. Main thread only, one engine at a time per thread.

#include <string>
#include <string_view>

#include "platform/math/Vector3.h"

namespace cd {

enum class AudioOutput {
  /// The audio device at the wall clock's pace (the windowed game).
  Device,
  /// The audio device fed frame by frame in game time: the same run gives
  /// the same sound at the same sample, however fast frames are simulated.
  Lockstep,
};

namespace Audio {

/// Opens the output on the current engine. False, with the reason, when the
/// front end cannot be loaded or SDL has no audio device; the game then runs
/// silent.
bool Open(AudioOutput output, std::string* error);
void Close();
bool IsOpen();

/// Where the sound files are ("" until set: nothing can be loaded).
void SetSoundFolder(std::string folder);
std::string SoundFolder();

/// A one-shot sound. pitch 2 plays an octave up (and twice as fast).
void Play(std::string_view name, float volume = 1.0f, float pitch = 1.0f);
/// A one-shot sound that fades with its distance from the main camera.
void PlayAt(std::string_view name, const Vector3& position, float volume = 1.0f, float pitch = 1.0f);
/// Loops the named music; asking for the track that already plays changes nothing.
void PlayMusic(std::string_view name);
void StopMusic();
/// The music that plays ("" for none).
std::string CurrentMusic();

float Volume();
void SetVolume(float volume);
bool Muted();
void SetMuted(bool muted);

}  // namespace Audio
}  // namespace cd
